#pragma once
// A project document: the package "<name>.tarn" holding "project.plist" (the Project as a binary property
// list) and "cache/" (one file per body kept as a file, named by the body's UUID text). Other entries of the
// package are left alone.
//
// `project` lives on the main thread. File work runs on the document's one serial file-access queue: saving
// takes a snapshot of the project on the main thread and encodes and writes it there, so the capture goes on
// while a large project is written. The history's entries are shared and never changed in place (EntryMap): the
// queue keeps its own copy of the history, and a snapshot hands it only the entries changed since the one
// before, so that its cost on the main thread follows what changed, not the size of the history. While open, the package holds an advisory lock, so a second program cannot
// open it too.
//
// Autosave: the first change after a save schedules one `autosaveDelay` later; while a save runs, the next
// waits for it, and it waits at least four times as long as the last save took, so that saving a large project
// never takes more than a fifth of the time. One save writes once: an explicit save or a close takes the place
// of the pending autosave, and an autosave that finds nothing changed since the last save writes nothing. A failed autosave calls `autosaveFailed` (or, without it, writes a
// line to standard error) and is tried again later, waiting twice as long each time (up to a minute).
//
// A failed write is never a silent success. A body whose copy into "cache/" fails stays where it was and is
// named to `bodyCopyFailed`; every save tries to take it in again, and one that still cannot writes the
// records without it, marked as a body cut short (no end date), and answers as a failure ("the project was
// saved without 1 body ..."), so the autosave goes on trying. A package that cannot be written is found at the
// open (`writeProblem`), before anything is captured into it. The close keeps what fits: when the last save
// fails, the bodies this opening took in that no saved record names go one by one, largest first, their
// records marked so, until "project.plist" fits.
//
// Saving is crash-safe: body files enter "cache/" durably when they are imported, "project.plist" is replaced
// the same way (DurableFile.h), and only then are the files of removed bodies deleted. A kill at any moment
// leaves a package that opens, with every body its "project.plist" names; a save the kill cut off is told at the
// next open (`missingBodiesDescription`). Directories are created 0700, files 0600.
//
// Everything is written through the package's folder as the document holds it (its descriptor, the one locked):
// a package renamed or moved on its disk while open goes on being saved where it is now, and `fileURL` follows
// it. A failed save says by kind what happened (`lastSaveProblem`: a full disk, a folder that takes no writes, a
// folder deleted while open) and counts the exchanges captured since the last save that wrote
// (`exchangesNotSaved`); a close that cannot save says they are lost.
//
// The document works only inside its package and only on the body files its records name: "cache/" is opened
// once, without following a link, and every body file is read, written and removed through it, never through a
// link. A "cache" that is a link, or anything else but a folder, keeps the project from opening; a missing one is
// made again and the bodies the project names are then missing (`missingBodyFiles`). A body file no record
// names is one a crash left behind (taken in, never saved): the open removes those, regular files with a body's
// name only, before anything is captured, and says how many went; a project with a part that did not read
// (kept as stored) keeps them all, as it may name them. Files of other names and links stay. Otherwise only the
// body files the document took in itself and then could not save are removed, at the close.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "App/Capture/BodyFiles.h"
#include "App/Capture/Project.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Documents/CacheFileAccess.h"

namespace tarn {

class Document final : public documents::CacheFileAccess, public std::enable_shared_from_this<Document> {
public:
    class DocumentError : public std::runtime_error {
    public:
        DocumentError() : std::runtime_error("Project contents could not be read.") {}
        // The same with what is wrong: "Project contents could not be read: \"project.plist\" is a pipe, not a file."
        explicit DocumentError(const std::string& why) : std::runtime_error("Project contents could not be read: " + why) {}
    };
    class LockedError : public std::runtime_error {
    public:
        LockedError() : std::runtime_error("The project is open in another program.") {}
    };
    // "cache" is a symbolic link or not a folder: nothing is read, written or removed through it.
    class CacheFolderError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static std::shared_ptr<Document> make(std::filesystem::path url);
    ~Document() override;

    const std::filesystem::path& fileURL() const { return url_; }

    // Writes a new package with the default project (in an empty folder already there, or a new one); throws
    // the file system's or encoder's error, leaving nothing of a folder it made.
    static void createEmpty(const std::filesystem::path& url);

    // Main thread. Locks and reads the package. Throws DocumentError for a package that is not a directory,
    // is empty, or lacks "project.plist" (saying so when something else stands in its place: a link, a pipe, a
    // device, a folder); CacheFolderError when "cache" is a link or not a folder; the
    // decoder's error for a "project.plist" that does not decode; LockedError when another program holds it.
    // A missing "cache" is made again. A failed open leaves the document as it was.
    void open();
    // Main thread: the same, with the reading and decoding on the file-access queue, so that the main queue
    // goes on meanwhile; the completion runs on the main queue, the document open or as it was, with nothing or
    // the failure's description (as `open` throws it). Nothing else is done with the document until then.
    // `prepare` runs on that queue with the project read, before the completion (to build from it what the
    // opened document needs first).
    void openInBackground(std::function<void(std::optional<std::string>)> completion,
                          std::function<void(const Project&)> prepare = {});
    // Main thread: how many documents are opening in the background, their completions not yet run.
    static std::size_t backgroundOpens();
    bool isOpen() const { return project.has_value(); }

    // Main thread, after an open: whether "cache" was missing and was made again, and the names of the body
    // files the project names that "cache" did not hold (as regular files) at the open. The description also
    // tells of a save that a kill or a crash cut off: the project opens as the save before it left it.
    bool remadeCacheFolder() const { return remadeCacheFolder_; }
    const std::set<std::string>& missingBodyFiles() const { return missingBodyFiles_; }
    // "The project's “cache” folder was missing and has been made again; 3 bodies kept as files are missing."
    // Empty when nothing is missing.
    std::string missingBodiesDescription() const;

    std::optional<Project> project;

    // Main thread: marks a change done and schedules the autosave.
    void updateChangeCount();
    bool hasUnsavedChanges() const { return changeCount_ != savedChangeCount_; }
    // Seconds from the first unsaved change to the autosave.
    double autosaveDelay = 2.0;
    // Main thread, after each failed autosave, with the failure's description.
    std::function<void(const std::string&)> autosaveFailed;
    // Main thread, when a body could not be copied into "cache/": "the body 9F1C... could not be copied into the
    // project's cache folder: No space left on device".
    std::function<void(const std::string&)> bodyCopyFailed;
    // After an open: why the package cannot be written ("Read-only file system"), when it cannot.
    const std::optional<std::string>& writeProblem() const { return writeProblem_; }
    // Main thread, from the completion of the last save on: whether it wrote "project.plist" (perhaps without
    // some bodies), and how many bodies that save left out.
    bool lastSaveWrote() const { return lastSaveWrote_; }
    std::size_t lastSaveBodiesNotKept() const { return lastSaveBodiesNotKept_; }
    // Main thread, from the completion of the last save on: why it could not write "project.plist", by kind: the
    // disk is full, the package's folder takes no writes (a read-only file system, no permission), the folder was
    // deleted while the project was open (or moved to another disk, which copies and deletes it), or another fault.
    enum class SaveProblem { none, noRoom, readOnly, removed, other };
    SaveProblem lastSaveProblem() const { return lastSaveProblem_; }
    // Main thread, from the completion of the last save on: how many exchanges of the project the package does not
    // hold, captured since the last save that wrote "project.plist" (none once a save wrote). Closing without a
    // save that writes loses them.
    std::size_t exchangesNotSaved() const { return exchangesNotSaved_; }
    // "1 exchange captured since the last save", "10 exchanges captured since the last save".
    std::string exchangesNotSavedText() const;

    // Main thread: takes a snapshot of the project now, then encodes and writes it on the file-access queue;
    // the completion runs on the main queue with nothing or the failure's description. A failed save leaves
    // the file saved before it as it was. A pending autosave is cancelled: one save writes "project.plist" once,
    // and the autosave comes again only for changes made after it.
    void save(std::function<void(std::optional<std::string>)> completion = {});
    // Main thread: saves now and waits for the outcome, running the main queue meanwhile; as `save` answers. For
    // tests and tools' own top level: a screen never waits (`save`).
    std::optional<std::string> saveAndWait();
    // Main thread: saves pending changes, waits for all file work, releases the lock. A pending autosave is
    // cancelled: the close writes the project once. When that save cannot write "project.plist" for want of
    // room, the body files this opening took in that no saved record names are removed one by one (largest
    // first) and the save tried again each time, so the records fit even when their bodies do not. Answers the failure of that last save, if it failed (the package then holds what was saved before),
    // or what it was saved without. Either way the body files this opening took into "cache/" that the saved
    // "project.plist" does not name are removed, and so are the sources of bodies that never came in (in the
    // shared data folder): files it did not take in stay. When no save wrote "project.plist", the answer ends
    // with the exchanges that are lost ("...; 10 exchanges captured since the last save are lost"). Without
    // `saving`, pending changes are not saved (a copy of them was saved elsewhere): the package keeps what was
    // saved before.
    // Waits as `saveAndWait` does; the screens close with the completion below.
    std::optional<std::string> close(bool saving = true);
    // Main thread: the same close, step by step on the main loop: the completion runs on the main queue with
    // what `close` answers, once the lock is released. Nothing waits meanwhile.
    void close(bool saving, std::function<void(std::optional<std::string>)> completion);
    // Main thread: writes a copy of the project with its bodies as a new package in `folder` (named as this
    // one, else "<name> 2.tarn", ...), leaving this package as it is. The completion runs on the main queue
    // with the new package's path, or the failure's description (nothing of the copy is then left).
    void saveCopy(const std::filesystem::path& folder,
                  std::function<void(std::variant<std::filesystem::path, std::string>)> completion);

    void performAsynchronousFileAccess(std::function<void()> work) override;
    // Inside file access: the bytes of a body file of the package; nothing for a name that is no body's, a
    // missing file, or anything but a regular file (a link is not followed).
    void readCacheFile(const std::string& name,
                       const std::function<void(std::optional<foundation::Data>)>& completion) override;
    // The same after `prefix`, read straight into one buffer.
    void readCacheFile(const std::string& name, foundation::Data prefix,
                       const std::function<void(std::optional<foundation::Data>)>& completion) override;

    // Inside file access: takes a body file into "cache/" (moved when it can be, else copied without loading
    // it whole), durably, then removes the source. A body of the same name is replaced. A file that cannot be
    // taken in stays where it is: the failure's description is answered and told to `bodyCopyFailed`, and
    // the next save tries again.
    std::optional<std::string> importCacheFile(const std::filesystem::path& source);
    // The raw bytes of a recorded request: its head, a blank line and its body. An inline body or none
    // completes at once on the caller's thread; a body file is read inside file access, where the completion
    // then runs. A body file that cannot be read leaves the head and its blank line: a request without body.
    void requestData(const HTTP::Request& request, std::function<void(foundation::Data)> completion);

    // Schedules the removal of the entry's body files from the package at the next save.
    void removeBodyFile(const Entry& entry);
    // Inside file access. One body file, by the name a record gives it (a body's UUID text).
    void removeCacheFile(const std::string& name);
    // Inside file access: every body file the project named at its open or took in since; other files of
    // "cache/" stay.
    void removeAllCacheFiles();
    // Inside file access: whether "cache/" holds a body of that name that the project named at its open or took
    // in since, and that is not removed at the next save.
    bool hasCacheFile(const std::string& name) const;

    // Waits for the file work queued so far; for the capture tool and tests.
    void waitForFileAccess() { fileQueue_.sync(); }

private:
    struct Reading;
    explicit Document(std::filesystem::path url);
    // Any thread: locks and reads the package at `url`; throws as `open` does. `prepare`, when given, runs with the
    // project read beside the last of the reading; what it throws is dropped.
    static std::shared_ptr<Reading> read(const std::filesystem::path& url,
                                         const std::function<void(const Project&)>& prepare = {});
    // Main thread: takes in what was read (its descriptors too).
    void adopt(Reading& reading);
    void scheduleAutosave();
    // A body's UUID in its upper-case text form: the only names the document reads, writes or removes.
    static bool isBodyName(const std::string& name);
    // Inside file access, at an open of a project read whole: removes the body files of "cache/" that no record
    // names (regular files of body names only) and says on standard error how many went, as `shown`'s.
    void removeUnnamedBodies(const std::set<std::string>& named, const std::string& shown);

    // Where the package is: as opened, then wherever a save found its folder (renamed or moved on the same disk
    // while open, the document keeps working through the folder it holds).
    std::filesystem::path url_;
    int lockFD_ = -1;
    // Whether the open found a save that a kill or a crash cut off, and when the save it opens was written.
    bool interruptedSave_ = false;
    std::string interruptedSaveDate_;
    bool remadeCacheFolder_ = false;
    std::set<std::string> missingBodyFiles_;
    void autosave();
    void didAutosave(const std::optional<std::string>& failure, double seconds);
    // Main thread: encodes and writes a snapshot (`save` without cancelling the autosave).
    void write(std::function<void(std::optional<std::string>)> completion);
    // Main thread: a pending autosave does not run (it is scheduled again by the next change).
    void cancelAutosave();
    // The close's steps: room made for the records when its save failed for it, then the failure's words, then
    // the package's folders and lock let go.
    using CloseCompletion = std::function<void(std::optional<std::string>)>;
    void closeAfterSave(std::optional<std::string> failure, CloseCompletion completion);
    void closeWith(std::optional<std::string> failure, CloseCompletion completion);
    void finishClosing(std::optional<std::string> failure, CloseCompletion completion);

    std::optional<std::string> writeProblem_;
    bool lastSaveWrote_ = true;
    std::size_t lastSaveBodiesNotKept_ = 0;
    std::uint64_t changeCount_ = 0;
    std::uint64_t savedChangeCount_ = 0;
    bool autosaveScheduled_ = false;
    std::uint64_t autosaveGeneration_ = 0;
    bool autosaving_ = false;
    // Saves asked for whose completion has not run.
    int savesUnderWay_ = 0;
    bool closing_ = false;
    SaveProblem lastSaveProblem_ = SaveProblem::none;
    // Why the last save could not write "project.plist", in the system's words ("No space left on device").
    std::string lastSaveReason_;
    std::size_t exchangesNotSaved_ = 0;
    int failedAutosaves_ = 0;
    double nextAutosaveDelay_ = 0;
    // File-access queue state: the package's folder (the one the lock is held on: every write goes through it,
    // so that a package renamed while open keeps being written), "cache/", opened without following a link, and
    // the body files it holds that the document may remove.
    int packageFD_ = -1;
    std::optional<std::filesystem::path> packagePath_;
    int cacheFD_ = -1;
    // Inside file access: the exchanges of the queue's copy of the history that no written "project.plist" holds
    // (only counted and looked up: a hashed set, which a capture adds to for every exchange).
    std::unordered_set<foundation::UUID> unsavedExchanges_;
    // Inside file access: the body files of "cache/" the document answers for.
    BodyFiles bodyFiles_;
    // Inside file access: moves or copies a body file into "cache/"; the failure's description otherwise.
    std::optional<std::string> takeIn(const std::filesystem::path& source, const std::string& name);
    // Inside file access: encodes and writes the snapshot; tries failed imports again first and writes the
    // records of bodies still missing as not kept. Throws when "project.plist" cannot be written; answers the
    // number of bodies left out and why the first of them was.
    struct Snapshot;
    std::pair<std::size_t, std::string> writeSnapshot(Snapshot& snapshot);
    // What a save or a copy writes: the project but its history, taken on the main thread, and the history's
    // changes since the last snapshot, which the file-access queue brings its copy of the history up to date
    // with (`completeSnapshot`) before it lends that copy to `project` (`returnHistory` takes it back).
    struct Snapshot {
        std::shared_ptr<Project> project;
        EntryMap::Changes changes;
        // The same for the WebSocket history: the queue keeps its own copy of it, lent to `project` with the other.
        Project::WebsocketChanges websocket;
        // Whether `project` holds the queue's copy of the history, and the entries of it that the write put
        // other versions in place of (records of bodies not kept), as they were.
        bool holdsHistory = false;
        std::vector<std::pair<foundation::UUID, EntryMap::Pointer>> replaced;
    };
    std::shared_ptr<Snapshot> takeSnapshot();
    // Inside file access; throws when the queue's copy of the history cannot be brought up to date (the next
    // snapshot then hands it the whole history).
    void completeSnapshot(Snapshot& snapshot);
    // Inside file access: the queue's copy of the history back from the snapshot, as it was lent. Until then the
    // copy counts as broken, so that a snapshot lost on the way hands the next save the whole history.
    void returnHistory(Snapshot& snapshot) noexcept;
    // Main thread: the identity of the history the queue's copy follows (none after a copy that failed).
    std::uint64_t historyFollows_ = 0;
    // Main thread: how far the queue's copy of the WebSocket history follows (nowhere after a copy that failed).
    Project::WebsocketFollows websocketFollows_;
    // Inside file access: the WebSocket history as of the last snapshot.
    Project::WebsocketPart websocket_;
    // Inside file access: the history as of the last snapshot, its entries shared with the project's; whether
    // bringing it up to date failed.
    EntryMap::Storage history_;
    bool historyBroken_ = false;
    // Inside file access: the body files the entries of that copy name, for the entries that name any. A save
    // asks for them at every write; a walk through the whole history for them cost as much as what changed.
    std::unordered_map<foundation::UUID, std::vector<std::string>> bodyFileNames_;
    void nameBodyFiles(const foundation::UUID& uuid, const Entry* entry);
    std::set<std::string> indexedBodyFiles() const;
    // Inside file access, at a close whose save failed: removes the largest body file this opening took in that
    // no saved record names, and gives it up; false when there is none.
    bool giveUpLargestUnsavedImport();
    // Inside file access, at the close: removes the imported body files the saved project does not name.
    void removeUnsavedImports();
    dispatch::SerialQueue fileQueue_;
};

}  // namespace tarn
