#pragma once
// The recorded WebSocket channels of one open document with all their messages, and the rows of the
// WebSocket history: the messages that pass the filter, sorted lazily. Channels and messages are numbered in
// two sequences that continue after the highest stored numbers and never reuse a number. Used inside an Actor.
//
// Messages are recorded only for channels the store holds, so clearing keeps the channels that are still
// open (emptied): their later messages are recorded as before.
//
// Rows are shared and never changed in place (a change makes a new row), so a read hands them out without
// copying messages. They keep the part at their head that is already sorted; new rows go to the end and are
// sorted into it at the next read, so a batch of new messages costs about the batch and one pass over the rows.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Capture/OrderedMap.h"
#include "App/Model/UUIDMap.h"
#include "App/Model/WebSocket.h"
#include "App/Rules/Column.h"
#include "App/Rules/Filter.h"

namespace tarn {

class ChannelEntryStore {
public:
    // One row as read: the message with its channel's context as the store held it at the read. The same row
    // (equal, hashed alike) whatever changed in it.
    struct Row {
        std::shared_ptr<const WebSocket::ChannelEntry> entry;
        const WebSocket::ChannelEntry& operator*() const { return *entry; }
        const WebSocket::ChannelEntry* operator->() const { return entry.get(); }
        const foundation::UUID& uuid() const { return entry->entry.uuid; }
        friend bool operator==(const Row& a, const Row& b) { return a.uuid() == b.uuid(); }
    };

    ChannelEntryStore(UUIDMap<WebSocket::Channel> channels, Filter filter, std::vector<Column::SortOrder> sortOrders);

    WebSocket::Channel addChannel(const foundation::UUID& uuid, const HTTP::Target& target, const std::string& uri,
                                  const WebSocket::Metrics& metrics);
    std::optional<WebSocket::Channel> addMessage(const foundation::UUID& channelUUID, Direction direction,
                                                 const foundation::Data& data, foundation::Date date);
    // The same, answering only the new message: for a caller that holds the channel already, so that a
    // channel's thousandth message does not copy the nine hundred and ninety-nine before it.
    std::optional<WebSocket::Entry> recordMessage(const foundation::UUID& channelUUID, Direction direction,
                                                  const foundation::Data& data, foundation::Date date);
    std::optional<WebSocket::Channel> channel(const foundation::UUID& uuid) const;
    std::optional<WebSocket::Channel> closeChannel(const foundation::UUID& uuid, foundation::Date date);
    void updateClosedChannel(const foundation::UUID& entryUUID, foundation::Date date);
    void setNotes(const std::optional<std::string>& notes, const std::vector<foundation::UUID>& uuids);
    void setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids);
    void removeEntries(const std::vector<foundation::UUID>& uuids);
    // Removes every message and every closed channel; open channels stay, without messages.
    void clear();
    void setFilter(Filter filter);
    void setSortOrders(std::vector<Column::SortOrder> sortOrders);
    void refilter();
    void updateFiltered(const WebSocket::ChannelEntry& row);

    std::vector<WebSocket::ChannelEntry> sortedEntries();
    // The same rows without copying their messages.
    std::vector<Row> sortedRows();
    std::optional<WebSocket::ChannelEntry> entry(std::size_t position);
    std::optional<std::size_t> index(const foundation::UUID& uuid);
    // The row of the message recorded nearest to `date` among all messages, whatever the filter; the first
    // met wins a tie. None without messages.
    std::optional<WebSocket::ChannelEntry> nearestEntry(foundation::Date date) const;
    const UUIDMap<WebSocket::Channel>& channels() const { return channels_; }
    std::set<std::string> hosts() const;

private:
    std::vector<WebSocket::ChannelEntry> allRows() const;
    // The display order of two rows: the first sort order that tells them apart decides, else recording order.
    bool less(const WebSocket::ChannelEntry& a, const WebSocket::ChannelEntry& b) const;
    void sortIfNeeded();
    // A row at that position left the rows.
    void rowRemoved(std::optional<std::size_t> position);

    std::int64_t channelCounter_ = 0;
    std::int64_t entryCounter_ = 0;
    UUIDMap<WebSocket::Channel> channels_;
    OrderedMap<foundation::UUID, Row> filteredEntries_;
    bool needsSort_ = true;
    // The rows [0, sortedCount_) are in sort order.
    std::size_t sortedCount_ = 0;
    std::vector<Column::SortOrder> sortOrders_;
    Filter filter_;
};

}  // namespace tarn

template <> struct std::hash<tarn::ChannelEntryStore::Row> {
    std::size_t operator()(const tarn::ChannelEntryStore::Row& row) const noexcept {
        return std::hash<foundation::UUID>{}(row.uuid());
    }
};
