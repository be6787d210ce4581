#pragma once
// What the history screens do to one recorded entry outside the store: copy its URL, write a body to share,
// add a match rule for it, and keep the document's copy of the history in step with the store.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Model/Entry.h"
#include "App/Rules/Settings.h"
#include "App/Views/SharedViews.h"

namespace tarn {

// The switch's view of the tunnel: none without a VPN configuration.
std::optional<VPNStatus> switchStatus(const TunnelManager::Status& status);

// What the Filter button tells a screen reader besides its name: "On" while a filter hides entries.
std::optional<std::string> filterValue(const Filter& filter);
// Says how many entries the store's filter shows ("3 of 10 exchanges shown"), once the store has it.
void announceFilterCount(Actor<EntryStore>& store);
// Says what a delete took away, by the entries' numbers: "#3 deleted", or "4 exchanges deleted".
void announceDeleted(const std::vector<std::int64_t>& numbers);

// The general pasteboard's string becomes the URL of the entry's request; none when no URL can be made.
void copyURL(const Entry& entry);

// Writes a body to the private share directory, named after the request's URI ("data" when it names nothing)
// with the extension of the family, else of the bytes' file type. Throws foundation::FileWriteError.
std::filesystem::path writeSharedBody(const std::string& uri, std::optional<Family> family, const foundation::Data& bytes);

// Puts a disabled rule matching the entry's host, scheme, URI and method at the top of the rule list in force,
// keeping the items this version cannot read.
void insertMatchRule(Settings& settings, Document& document, const Entry& entry);

// The project's history takes the changed entries and loses the removed ones; the document is marked changed.
void storeHistory(Document& document, const std::vector<Entry>& changed, const std::vector<foundation::UUID>& removed = {});

}  // namespace tarn
