/*
 * Holds the program's texts in a table fixed at compile time and hands them out by id. The
 * position of a row is the numeric value of its id, so caption() indexes straight into the table
 * without a search, and inEnumOrder() makes the compiler prove that this holds. allCaptions()
 * exposes the same rows and formattedCharacters() adds the characters of texts put together at run
 * time; a font subset needs both. Nothing here changes after compilation, so the functions can be
 * called in any order.
 */
#include "ui/Captions.h"

#include <array>
#include <cstddef>

namespace {

// Spacing is part of the caption ("時間: " is followed by the clock, "  OK  " pads the button).
constexpr std::array kCaptions{
    CaptionText{Caption::TIME_LABEL, "時間: ", "Time: "},
    CaptionText{Caption::CLEAR_TIME_LABEL, "時間 ", "Time "},
    CaptionText{Caption::NO_MORE_MOVES, "手詰まり", "No more moves!"},
    CaptionText{Caption::RETRY, "リトライ", "Retry"},
    CaptionText{Caption::NEW_GAME, "新しいゲーム", "New Game"},
    CaptionText{Caption::MENU_UNDO, "アンドゥ", "Undo"},
    CaptionText{Caption::MENU_HINT, "ヒント", "Hint"},
    CaptionText{Caption::MENU_NEW, "New", "New"},
    CaptionText{Caption::MENU_THEMES, "テーマ", "Themes"},
    CaptionText{Caption::SETTINGS, "設定", "Settings"},
    CaptionText{Caption::DISPLAY_TIME, "時間を表示", "Display time"},
    CaptionText{Caption::SOUND, "音", "Sound"},
    CaptionText{Caption::ENABLE, "有効", "Enable"},
    CaptionText{Caption::VOLUME, "音量", "Volume"},
    CaptionText{Caption::ANIMATION, "アニメーション", "Animation"},
    CaptionText{Caption::CARD_FLIP, "カードめくり", "Card flip"},
    CaptionText{Caption::DURATION, "時間", "Duration"},
    CaptionText{Caption::PRIVACY_POLICY, "プライバシー・ポリシー", "Privacy Policy"},
    CaptionText{Caption::LICENSES, "Open Source Licenses", "Open Source Licenses"},
    CaptionText{Caption::STATISTICS, "統計", "Statistics"},
    CaptionText{Caption::SHARE, "共有", "Share"},
    CaptionText{Caption::SHARE_COPIED, "クリップボードにコピーしました", "Copied to the clipboard"},
    CaptionText{Caption::CLOSE, "閉じる", "Close"},
    CaptionText{Caption::CARD_BACK, "カードの背景", "Card Back"},
    CaptionText{Caption::BACKGROUND, "背景", "Background"},
    CaptionText{Caption::CARD_SIZE, "カードサイズ", "Card size"},
    CaptionText{Caption::SLIDER_WIDTH, "Width", "Width"},
    CaptionText{Caption::SLIDER_HEIGHT, "height", "height"},
    CaptionText{Caption::EFFECT, "エフェクト", "Effect"},
    CaptionText{Caption::CARD_FACE, "カード前面", "Card Face"},
    CaptionText{Caption::SAVING_IMAGE, "保存中", "Saving image"},
    CaptionText{Caption::IMAGE_SAVED, "画像を保存しました。", "Image saved"},
    CaptionText{Caption::IMAGE_SAVE_FAILED, "画像の保存に失敗しました。", "Failed to save the image."},
    CaptionText{Caption::CARD_BACK_SAVE_FAILED, "画像の保存に失敗しました。",
                "Failed to save the card back image."},
    CaptionText{Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY, "画像の保存に失敗しました。\nOut of memory",
                "Failed to save the card back image.\nOut of memory"},
    CaptionText{Caption::NO_WAY_BACK, "このゲームはもう勝てません。", "This game can no longer be won."},
    CaptionText{Caption::NO_WAY_BACK_ONE_UNDO, "アンドゥ1回で勝てる局面に戻ります。",
                "1 undo leads back to a winnable game."},
    CaptionText{Caption::NO_WAY_BACK_UNDOS, "アンドゥ%d回で勝てる局面に戻ります。",
                "%d undos lead back to a winnable game."},
    CaptionText{Caption::NO_WAY_BACK_FROM_DEAL, "この配札は最初から勝てません。", "Not even the deal could be won."},
    CaptionText{Caption::RANK_1, "1位", "1st"},
    CaptionText{Caption::RANK_2, "2位", "2nd"},
    CaptionText{Caption::RANK_3, "3位", "3rd"},
    CaptionText{Caption::RANK_4, "4位", "4th"},
    CaptionText{Caption::RANK_5, "5位", "5th"},
    CaptionText{Caption::RANK_UNSUPPORTED, "Not supported num", "Not supported num"},
    CaptionText{Caption::TOTAL_GAMES, "ゲーム数", "Total"},
    CaptionText{Caption::GAMES_WON, "クリア数", "Win"},
    CaptionText{Caption::RESET, "リセット", "Reset"},
    CaptionText{Caption::RESET_STATISTICS, "統計をクリアします。", "Reset statistics?"},
    CaptionText{Caption::NO_TIME, "--:--", "--:--"},
    CaptionText{Caption::AVERAGE_TIME, "平均", "Average"},
    CaptionText{Caption::STREAK, "連勝", "Streak"},
    CaptionText{Caption::BEST_STREAK, "最高", "Best"},
    CaptionText{Caption::EXTRAS, "ゲーム", "Game"},
    CaptionText{Caption::WINNABLE_ONLY, "勝てるディールだけ", "Winnable deals only"},
    CaptionText{Caption::WARN_UNWINNABLE, "勝てなくなったら知らせる", "Warn when the game can no longer be won"},
    CaptionText{Caption::COPY_DEAL_CODE, "ディールコードをコピー", "Copy deal code"},
    CaptionText{Caption::DEAL_CODE_COPIED, "ディールコードをコピーしました", "Deal code copied"},
    CaptionText{Caption::DEAL_CODE_NOT_COPIED, "コピーできませんでした", "The deal code could not be copied"},
    CaptionText{Caption::PASTED_DEAL_QUESTION, "ディールを始めますか？", "Play the pasted deal?"},
    CaptionText{Caption::BAD_DEAL_CODE, "ディールコードではありません", "That is not a deal code"},
    CaptionText{Caption::WINNING_HINTS, "ヒントで勝てる手を示す", "Hints lead to a win"},
    CaptionText{Caption::TAKE_ME_BACK, "勝てる局面へ戻る", "Take me back"},
    CaptionText{Caption::HELP_TITLE, "遊び方", "How to play"},
    CaptionText{Caption::HELP_RULES,
                "合計が13になる2枚でカードを取ります。\n"
                "A=1、J=11、Q=12、K=13。Kは1枚で取れます。\n"
                "上にカードが重なっていないカードが使えます。\n"
                "クリックすると相手と一緒に取れます。\n"
                "相手へドラッグしても取れます。\n"
                "ドローボタンで山札を1枚めくります。\n"
                "めくった2枚も使えます。\n"
                "山札は何度でもめくり直せます。\n"
                "頂上のカードを取ればクリアです。",
                "Take the pyramid's cards in pairs that add up to 13 (Ace 1, Jack 11, Queen 12, King 13); a "
                "King goes alone.\n"
                "A card is open when no card lies on it: click it to take it with its partner, or drag it onto "
                "the partner.\n"
                "The draw button turns the next stock card; both cards turned can be played. The stock turns "
                "over again as often as you like.\n"
                "Take the apex to win."},
    CaptionText{Caption::HELP_KEYS,
                "矢印・Enter: カードを選ぶ　D: めくる　U: アンドゥ　H: ヒント　Esc: 取り消し　F11: 全画面　"
                "Ctrl+Q: 保存して終了",
                "Arrows, Enter: play  D: draw  U: undo  H: hint  Esc: cancel  F11: fullscreen  "
                "Ctrl+Q: save and quit"},
    CaptionText{Caption::DAILY_DEAL, "今日のディール", "Deal of the day"},
    CaptionText{Caption::DAILY_DEAL_SETTING, "「New」で今日のディール", "Deal of the day in New"},
    CaptionText{Caption::DAILY_STREAK, "今日のディール: %d日連続 (最高 %d)", "Deal of the day: %d in a row (best %d)"},
    CaptionText{Caption::DAILY_TODAY, "今日: ", "Today: "},
    CaptionText{Caption::CHART, "グラフ", "Chart"},
    CaptionText{Caption::CHART_TITLE, "最近の50ゲーム", "Last 50 games"},
    CaptionText{Caption::CHART_WON, "勝ち", "Won"},
    CaptionText{Caption::CHART_LOST, "負け", "Lost"},
    CaptionText{Caption::CHART_BEST, "ベスト", "Best"},
    CaptionText{Caption::CHART_AVERAGE, "平均", "Average"},
    CaptionText{Caption::CHART_NO_GAMES, "まだゲームがありません", "No games yet"},
    CaptionText{Caption::BACK, "戻る", "Back"},
    CaptionText{Caption::CANCEL, "キャンセル", "Cancel"},
    CaptionText{Caption::OK, "  OK  ", "  OK  "},
};

// The table is indexed by the enumeration; a caption added out of order fails to compile.
constexpr bool inEnumOrder() {
    // A missing, doubled or swapped row shows up as a position that differs from its id. Without
    // the RETRY row, for example, NEW_GAME with the value 4 would stand at position 3 and the
    // check would fail. Only the ids are compared, so a text placed in the wrong row still
    // compiles.
    for (std::size_t i = 0; i < kCaptions.size(); ++i)
        if (static_cast<std::size_t>(kCaptions[i].id) != i) return false;
    // The loop alone would accept a table that stops early, because the rows it does have are in
    // place. This compares the number of rows with the value of OK plus one, which is why OK has
    // to stay the last enumerator: a caption added after it without a row would not be noticed
    // here.
    return static_cast<std::size_t>(Caption::OK) + 1 == kCaptions.size();
}
// Evaluated by the compiler, so the check costs nothing at run time.
static_assert(inEnumOrder(), "kCaptions must list every Caption in enumeration order");

}  // namespace

// Captions that are printf formats come back with their %d still in them, and the caller fills
// them in. The two languages of such a row must therefore take the same arguments in the same
// order, as DAILY_STREAK does with the current run before the best one.
const char* caption(Caption id, bool japanese) {
    const auto i = static_cast<std::size_t>(id);
    // A value cast to Caption from outside the enumeration gets an empty text instead of a read
    // past the table. A negative one becomes a very large unsigned number in the cast above, so
    // this single comparison covers both ends.
    if (i >= kCaptions.size()) return "";
    // Both are string literals, which live as long as the program: the caller may keep the pointer
    // and must not free it.
    return japanese ? kCaptions[i].japanese : kCaptions[i].english;
}

// A view of the static table, not a copy, so it stays valid for the whole run. A text can occur
// under several ids, as "Average" does, so a caller collecting characters from it has to expect
// repeats.
std::span<const CaptionText> allCaptions() { return kCaptions; }

const char* formattedCharacters() {
    // The 95 characters from the space to the tilde in ASCII order, the quote and the backslash
    // being escaped only for the compiler. A text formatted at run time with any character beyond
    // these needs that character in a caption or added here.
    return " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
}
