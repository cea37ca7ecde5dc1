/*
 * Answers each switch by reading its boolean from a key-value store at every call, with false as
 * the default and nothing cached here.
 */
#include "store/ExtraSettings.h"

#include "felt/io/KeyValueStore.h"

namespace {
// A null store, the default argument of the getters, selects the shared one.
felt::KeyValueStore& use(felt::KeyValueStore* store) { return store ? *store : felt::KeyValueStore::shared(); }
}  // namespace

bool ExtraSettings::isWinnableOnly(felt::KeyValueStore* store) { return use(store).getBool(WINNABLE_ONLY_KEY, false); }

bool ExtraSettings::isWarnUnwinnable(felt::KeyValueStore* store) {
    return use(store).getBool(WARN_UNWINNABLE_KEY, false);
}

bool ExtraSettings::isWinningHints(felt::KeyValueStore* store) { return use(store).getBool(WINNING_HINTS_KEY, false); }

// Deal of the day
bool ExtraSettings::isDailyDeal(felt::KeyValueStore* store) { return use(store).getBool(DAILY_DEAL_KEY, false); }
