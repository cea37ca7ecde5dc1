#include "store/WinRecord.h"

#include "felt/io/KeyValueStore.h"
#include "store/RankingUtil.h"
#include "store/WinStatistics.h"

WinRecord::Result WinRecord::record(float seconds, bool rankTime, felt::KeyValueStore* store, RankingUtil* ranking) {
    felt::KeyValueStore& kv = store ? *store : felt::KeyValueStore::shared();
    RankingUtil& times = ranking ? *ranking : *RankingUtil::getInstance();
    Result result;

    felt::KeyValueStore::Batch win(kv);  // the counter and the statistics in one write
    kv.setInt("clearCntKey", kv.getInt("clearCntKey", 0) + 1);
    WinStatistics::recordWin(seconds, &kv);
    const bool settingsWritten = !kv.isFileLeftAlone();
    if (settingsWritten && !win.commit()) {
        win.takeBack();  // the file still holds the values before the win
        return result;
    }
    if (!rankTime) {
        result.saved = settingsWritten;
        return result;
    }
    if (times.isFileLeftAlone()) {
        result.rank = times.setTime(seconds);  // in memory only
        return result;
    }
    bool timeSaved = false;
    result.rank = times.recordTime(seconds, timeSaved);
    if (!timeSaved) {
        if (settingsWritten) win.takeBack();  // the batch's end writes the settings without the win
        return result;
    }
    result.saved = settingsWritten;
    return result;
}
