// The game: one layer in a physics scene that owns the tableau, the stock, the move history and the
// table around them (background, top bar with the clock, bottom menu bar, stock area). It reads the
// touches, deals, runs the clock, undoes and hints, ends games and saves them. Its definitions are in
// MainScene.cpp (the index of the rest is at its top).
//
// Ownership: the scene owns `pyramid`, `deck`, `history` and `checkInfo`. Widgets and sprites are
// children of the layer (or of its bars); the object properties additionally hold a reference each
// (RefPtr: setters retain the new object and release the old one). Dialogs are children of the layer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "felt/base/Geometry.h"
#include "felt/core/Application.h"
#include "felt/scene/Layer.h"
#include "history/History.h"
#include "solver/TableView.h"
#include "store/CalendarDay.h"
#include "store/Settings.h"
#include "tableau/CheckGameOverInfo.h"

namespace felt {
class Action;
class Event;
class KeyValueStore;
class Label;
class Scene;
class Sprite;
class Touch;
namespace ui {
class Button;
}
}  // namespace felt

class CardSprite;
class Deck;
class MenuIconText;
class Pyramid;
class SettingLayer;
namespace solver {
struct HintAnswer;
struct LossReport;
class WinnabilityWatcher;
class WinningHint;
}  // namespace solver

// The play state, and the answer of the tableau's move operations (which answer only the first
// three values).
enum class MOVE_STATUS : int { NONE = 0, MOVE = 1, TINT = 2, HINT = 3, CLEAR = 4 };

// A game is being played: dealt and not won (a choice among partners or a hint shown included).
inline bool isPlaying(MOVE_STATUS status) {
    return status == MOVE_STATUS::MOVE || status == MOVE_STATUS::TINT || status == MOVE_STATUS::HINT;
}

class MainScene : public felt::Layer, public solver::TableView {
public:
    // The tag of the game layer in its scene.
    static constexpr int LAYER_TAG = 1;
    // Tags of the layer's children.
    static constexpr int SETTING_LAYER_TAG = 1;
    static constexpr int BACKGROUND_TAG = 2;
    static constexpr int TOP_BAR_TAG = 3;
    static constexpr int THEME_LAYER_TAG = 9;
    static constexpr int MSG_DLG_TAG = 11;
    static constexpr int STACK_NUM_TAG = 12;
    // Z-orders of the layer's children.
    static constexpr int BACKGROUND_Z = -1;
    static constexpr int TOP_BAR_Z = 1;
    static constexpr int MENU_BAR_Z = 101;
    static constexpr int DIALOG_Z = 102;
    static constexpr int MESSAGE_Z = 103;

    // A physics scene with gravity (0, -128) points/s² whose child with tag 1 is a new MainScene: the
    // scene of a launch, which resumes the saved game when there is one.
    static felt::Scene* createScene();
    // The same for New Game: the scene deals a fresh game and never resumes the saved game (which
    // New Game has removed, or could not remove from a read-only folder).
    static felt::Scene* createNewGame();
    // The same, with the layer made by the retry constructor: the game replays `deal`.
    static felt::Scene* createRetryGame(const std::vector<Card>& deal);
    // The same for the deal of the day of `day`: a retry scene of that deal whose result counts for
    // the day. Null when the deal cannot be made (see solver::dailyDeal).
    static felt::Scene* createDailyGame(const CalendarDay& day);
    static MainScene* create();
    // The game layer of the director's running scene, or null (no scene, or another kind of scene).
    static MainScene* running();

    MainScene();
    // The retry constructor: this scene deals `deal` again, card for card, and never resumes the
    // saved game.
    explicit MainScene(const std::vector<Card>& deal);
    ~MainScene() override;

    bool init() override;

    // --- properties -------------------------------------------------------------------------
    virtual felt::ui::Button* getDrawMenuItem() const { return drawMenuItem; }
    virtual void setDrawMenuItem(felt::ui::Button* value);
    virtual felt::Sprite* getStackCards() const { return stackCards; }
    virtual void setStackCards(felt::Sprite* value);
    virtual felt::Sprite* getStackCardBack1() const { return stackCardBack1; }
    virtual void setStackCardBack1(felt::Sprite* value);
    virtual felt::Sprite* getStackCardBack2() const { return stackCardBack2; }
    virtual void setStackCardBack2(felt::Sprite* value);
    virtual MenuIconText* getUndoMenu() const { return undoMenu; }
    virtual void setUndoMenu(MenuIconText* value);
    virtual MenuIconText* getHintMenu() const { return hintMenu; }
    virtual void setHintMenu(MenuIconText* value);
    virtual CardSprite* getAnimationCard() const { return animationCard; }
    virtual void setAnimationCard(CardSprite* value);
    virtual CardSprite* getTouchedCard() const { return touchedCard; }
    virtual void setTouchedCard(CardSprite* value);
    virtual felt::Vec2 getTouchedCardPos() const { return touchedCardPos; }
    virtual void setTouchedCardPos(felt::Vec2 value) { touchedCardPos = value; }
    virtual felt::Label* getTimeLabel() const { return timeLabel; }
    virtual void setTimeLabel(felt::Label* value);
    virtual float getTime() const { return time; }
    virtual void setTime(float value) { time = value; }
    virtual felt::ui::Button* getPauseBtn() const { return pauseBtn; }
    virtual void setPauseBtn(felt::ui::Button* value);
    virtual History getHistory() const { return history; }
    virtual void setHistory(History value) { history = std::move(value); }
    virtual felt::Label* getStackNumLabel() const { return stackNumLabel; }
    virtual void setStackNumLabel(felt::Label* value);

    // --- building and maintenance ------------------------------------------------------------
    void setKeyEvent();
    void setTapEvents();
    void setBackground();
    void setItemsPos();
    // Starts the per-frame update (the clock may run) and enables the pause button during play.
    void scheduleUpdate();
    // Stops the per-frame update and disables the pause button.
    void unscheduleUpdate();
    void update(float dt) override;
    // Draws the table; the background first follows the view (fitBackgroundToView).
    void visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
               std::uint8_t parentOpacity) override;

    // --- menu bar and stock area -------------------------------------------------------------
    void setCardBack(felt::KeyValueStore* store);
    void setMenu();
    void createStackCardItem();
    void dispStack();

    // --- dealing and new games ---------------------------------------------------------------
    void initCards();
    Card getCard(bool toStock);
    void showInitCards();
    void setAnimationCardSprite(CardSprite* card);
    void retryGame();
    void startNewGame();
    void adsDismiss();
    // The New button: a new game at once after a win, otherwise the Retry / New Game choice.
    void onNewGameCommand();
    // Leaves this game for one with `deal` (52 cards in deal order), dealt as Retry deals its own:
    // a pasted deal code.
    void playDeal(const std::vector<Card>& deal);
    // Leaves this game for today's deal of the day (the New dialog's choice when "Deal of the day"
    // is on in the settings).
    void startDailyDeal();
    // The day whose deal of the day this game is, or nothing for any other deal.
    const std::optional<CalendarDay>& getDailyDay() const { return dailyDay; }

    // --- touches and finished moves ----------------------------------------------------------
    bool onTouchBegan(felt::Touch* touch, felt::Event* event) override;
    void onTouchMoved(felt::Touch* touch, felt::Event* event) override;
    void onTouchEnded(felt::Touch* touch, felt::Event* event) override;
    void onTouchCancelled(felt::Touch* touch, felt::Event* event) override;
    bool isAnimation() const;
    CardSprite* getTouchCard(felt::Touch* touch);
    bool toDoMoveStatus(const MOVE_STATUS& result, const bool& flag, const Card& card);
    void removedCardCB(const bool& cleared, const bool& topWasteUsed);
    void deckAnimeEnd();
    void addDeck();
    // The draw button.
    void onDrawCommand();

    // --- undo and hint ------------------------------------------------------------------------
    void onUndoCommand();
    // The ordinary hint, or with "Hints lead to a win" on the first step of a winning line (in
    // MainSceneHints.cpp, with the way back).
    void onHintCommand();
    // What the last hint showed, until the next touch, draw or undo: nothing, highlighted cards, or
    // the pulse of the draw button.
    enum class ShownHint { NONE, CARDS, DRAW };
    ShownHint getShownHint() const { return shownHint; }
    // The last hint shown came from a winning line.
    bool isWinningHintShown() const { return shownHint != ShownHint::NONE && winningHintShown; }
    // "Take me back": undoes, one undo after another with the usual animation, until the history
    // holds `depth` moves (a touch or a draw stops it on the way).
    void takeMeBack(std::size_t depth);
    bool isTakingBack() const { return static_cast<bool>(takeBackAction); }
    void undo(const Command& command);
    void undoDeck(const Command& command);
    void undoRemovedDeckCards(const Command& command, const float& fade);

    // --- clock, clear and dead end -------------------------------------------------------------
    void onPauseCommand();
    void dispGameOver();
    void dispClearedCB();
    void dispCleared(bool restored);
    void dispClearCardAnimation(felt::Node* layer);
    void dispClearCardAnimationDelay(felt::Node* layer);

    // --- themes, settings, host answers, back key ----------------------------------------------
    void onSettingsCommand();
    void onThemesCommand();
    void onClosedSetting(SettingLayer* layer);
    void onSelectedThemes();
    void changeBackground(felt::KeyValueStore* store, const bool& reload);
    void selectedColor(const bool& isCard, const felt::Color3B& colour);
    void pickGalleryEnd(const bool& isCard);
    void pickGalleryError(const bool& flag, const bool& outOfMemory);
    void dispCreateCard(const bool& fromColor);
    void onCreatedPhotoCard(const bool& saved, const bool& fromColor);
    void onKeyReleased(felt::KeyCode code, felt::Event* event) override;
    bool closeLayer();
    // Ends a choice among highlighted partners or a shown hint (Escape): the table as before the
    // tap. False when neither was on.
    bool endSelection();

    // --- saved game ----------------------------------------------------------------------------
    // The game lives on disk from its first move until it is won or replaced: the scene saves it each
    // time the table comes to rest after a move, draw or undo, and on leaving (the background, the
    // back key). Each write replaces the file atomically; the file is never removed on resuming.
    //
    // Writes the game in progress to the file "cards" (nothing while the game is won).
    void saveCardsInfo();
    // Applies a saved game; false when the scene must deal a new game instead (the reason is kept
    // for the message, getRestoreRefusal).
    bool restoreGame(VariantMap map);
    // Why the last restoreGame refused its map; empty after a restore.
    const std::string& getRestoreRefusal() const { return restoreRefusal; }
    // A change of the table (a move, draw or undo) is not on disk yet; it is written once the table
    // comes to rest.
    bool hasUnsavedChange() const { return unsavedChange; }
    // The full path of the saved game file.
    static std::string savedGamePath();

    // --- read access for the state dump and tests ----------------------------------------------
    MOVE_STATUS getMoveStatus() const { return moveStatus; }
    bool isTimerRunning() const { return timerRunning; }
    bool isMoveAnimating() const { return moveAnimating; }
    bool isTapCandidate() const { return tapCandidate; }
    bool isTouchedFromDeck() const { return touchedFromDeck; }
    bool isStockShown() const { return stockShown; }
    bool isRetryGame() const { return isRetry; }
    // This game has been counted as played ("playCntKey"): its first card touch or draw was made.
    bool isPlayCounted() const { return playCounted; }
    int getRankIndex() const { return rankIndex; }
    bool isDispTime() const { return dispTime; }
    bool isCardFlip() const { return cardFlip; }
    float getMoveSpeed() const { return moveSpeed; }
    Settings::CardFaceType getFaceType() const { return faceType; }
    Settings::BgType getCardBgType() const { return cardBgType; }
    Settings::BgType getBgType() const { return bgType; }
    float getCardScaleX() const { return scaleX; }
    float getCardScaleY() const { return scaleY; }
    felt::Language getLanguage() const { return language; }
    Pyramid* getPyramid() const { return pyramid.get(); }
    Deck* getDeck() const { return deck.get(); }
    const History& historyRef() const { return history; }
    const std::vector<Card>& getDealOrder() const { return dealOrder; }
    // --- what the solver reads (the winnability watcher, tests) -----------------------------------
    const std::vector<Card>& dealtCards() const override { return dealOrder; }
    const History& recordedMoves() const override { return history; }
    // Nothing while the table is dealing or a move, draw or undo is still running.
    std::optional<solver::Position> restingPosition() const override;
    bool isMoving() const override { return moveAnimating; }
    // The background check behind "Warn when the game can no longer be won"; null while it is off.
    const solver::WinnabilityWatcher* getWinnabilityWatcher() const { return watcher.get(); }
    // The background search behind "Hints lead to a win"; null while it is off.
    const solver::WinningHint* getWinningHint() const { return winningHint.get(); }

private:
    bool japanese() const { return language == felt::Language::JAPANESE; }
    // The background covers the whole view: centred on it, scaled up by as much as the view is
    // larger than the design area (not at all when they are the same), so a window of another shape
    // shows the table's own felt, photo or colour in its margins.
    void fitBackgroundToView();
    // The completion callback handed to every tableau move.
    std::function<void(const bool&, const bool&)> moveCallback();
    void enableUndoMenu(bool enabled);
    // Removes a restore's half-built table before a fresh deal.
    void discardRestoredCards();
    // Runs the running animations to their end (before a save).
    void settleAnimations();
    // Reads the saved game at the start of a launch scene: a game resumed, or false (no file, or a
    // damaged one, set aside as "cards.damaged" with the reason on stderr).
    bool resumeSavedGame();
    // The table changed: save it when it next comes to rest.
    void noteUnsavedChange();
    // The per-frame wait for the rest after a change, then the save.
    void saveWhenAtRest();
    // The first action of a game counts it as played, once.
    void countPlay();
    // This game ends unwon, for a new one: once it counted as played, the streak ends and the game
    // joins the last games (and its day's results, for a deal of the day).
    void noteGameLeft();
    // This game was just won: the last games and, for a deal of the day, its day's results.
    void noteGameWon();
    // Removes the saved game: the game it holds is won or replaced.
    void removeSavedGame();
    // Starts or stops the no-way-back warning (its notice goes with it).
    void setWinnabilityWarning(bool on);
    // A move, undo or deal may have ended: the warning checks the table once it is at rest.
    void watchPosition();
    // Starts or stops "Hints lead to a win".
    void setWinningHints(bool on);
    // The no-way-back notice for a loss report (nothing when `undos` is unknown: -1), with its way
    // back when the report names one.
    void showNoWayBack(int undos, std::optional<std::size_t> backTo);
    // A move or undo under a notice that offers the way back: its count follows the table.
    void countWayBack();
    // The hint of the tableau's search order, or the pulse of the draw button when it has none.
    void showOrdinaryHint();
    void pulseDrawButton();
    // The answer of the winning hint's search for the table at rest.
    void showWinningHint(const solver::HintAnswer& answer);
    // A touch or a draw: the hint shown or asked for is over, and so is a way back on its way.
    void endHint();
    void stopTakingBack();

    bool timerRunning = false;
    std::vector<Card> cards;
    std::vector<Card> dealOrder;
    int rankIndex = -1;
    bool stockShown = true;
    bool moveAnimating = false;
    bool tapCandidate = false;
    felt::RefPtr<felt::ui::Button> drawMenuItem;
    felt::RefPtr<felt::Sprite> stackCards;
    felt::RefPtr<felt::Sprite> stackCardBack1;
    felt::RefPtr<felt::Sprite> stackCardBack2;
    std::unique_ptr<Pyramid> pyramid;
    std::unique_ptr<Deck> deck;
    felt::Language language = felt::Language::ENGLISH;
    bool dispTime = true;
    bool cardFlip = true;
    Settings::BgType cardBgType = Settings::BgType(0);
    Settings::BgType bgType = Settings::BgType(0);
    Settings::CardFaceType faceType = Settings::CardFaceType(0);
    float moveSpeed = 0.07f;
    float scaleX = 0.97f;
    float scaleY = 0.97f;
    felt::RefPtr<MenuIconText> undoMenu;
    felt::RefPtr<MenuIconText> hintMenu;
    felt::RefPtr<CardSprite> animationCard;
    felt::RefPtr<CardSprite> touchedCard;
    felt::Vec2 touchedCardPos;
    bool touchedFromDeck = false;
    MOVE_STATUS moveStatus = MOVE_STATUS::NONE;
    felt::RefPtr<felt::Label> timeLabel;
    float time = 0;
    felt::RefPtr<felt::ui::Button> pauseBtn;
    bool isRetry = false;
    bool resumes = true;         // a launch scene: resume the saved game when there is one
    bool unsavedChange = false;  // a change of the table waits for the rest to be saved
    bool playCounted = false;    // this game's first action has counted it as played
    std::string restoreRefusal;
    History history;
    felt::RefPtr<felt::Label> stackNumLabel;
    CheckGameOverInfo checkInfo;
    std::unique_ptr<solver::WinnabilityWatcher> watcher;
    // The watcher's report while it stands (the player has not gone back before the losing move).
    std::optional<int> lossUndos;          // its undos back (-1: not known, 0: from the deal)
    std::optional<std::size_t> wayBackTo;  // the history depth of the last winnable position
    std::unique_ptr<solver::WinningHint> winningHint;
    ShownHint shownHint = ShownHint::NONE;
    bool winningHintShown = false;
    std::size_t takeBackDepth = 0;              // where "Take me back" stops, while it runs
    felt::RefPtr<felt::Action> takeBackAction;  // its undos, while it runs (on this layer)
    std::optional<CalendarDay> dailyDay;  // this game is the deal of the day of this day
};
