#include "Platform/Documents/DocumentBrowserViewController.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <stdio.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/Documents/FileNames.h"
#include "Platform/Documents/Trash.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Modality.h"

namespace documents {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& documentsOverride() {
    static std::optional<fs::path> directory;
    return directory;
}

std::vector<std::string>& declaredTypes() {
    static std::vector<std::string> types;
    return types;
}

std::string lowercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string couldNotImport(const fs::path& source, const std::string& reason) {
    return "The document \"" + source.filename().string() + "\" could not be imported: " + reason + ".";
}

// Renames `from` into the folder under the first free name; the error of the rename when it fails otherwise.
std::optional<fs::path> renameIntoFolder(const fs::path& from, const fs::path& folder, const fs::path& name, int& error) {
    for (int number = 1; number < 10000; ++number) {
        const fs::path to = folder / numberedName(name, number);
        error = renameWithoutReplacing(from, to);
        if (error == 0) return to;
        if (error != EEXIST && error != ENOTEMPTY) return std::nullopt;
    }
    error = EEXIST;
    return std::nullopt;
}

// Moves or copies a document into the folder under a name not yet taken; throws ImportError.
fs::path bringIn(const fs::path& source, const fs::path& folder, ImportMode mode) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source, error))) throw ImportError(couldNotImport(source, "it does not exist"));
    fs::create_directories(folder, error);
    if (error) throw ImportError(couldNotImport(source, error.message()));
    const fs::path name = source.filename();
    int failure = 0;
    if (mode == ImportMode::move) {
        if (auto moved = renameIntoFolder(source, folder, name, failure)) return *moved;
        if (failure != EXDEV) throw ImportError(couldNotImport(source, std::strerror(failure)));
    }
    // A copy is made in a private staging folder beside its destination and then renamed into place, so the
    // folder never lists a half-copied document.
    std::string staging = (folder / ".importing-XXXXXX").string();
    if (!::mkdtemp(staging.data())) throw ImportError(couldNotImport(source, std::strerror(errno)));
    fs::copy(source, fs::path(staging) / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    std::optional<fs::path> copied;
    if (!error) copied = renameIntoFolder(fs::path(staging) / name, folder, name, failure);
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    if (error) throw ImportError(couldNotImport(source, error.message()));
    if (!copied) throw ImportError(couldNotImport(source, std::strerror(failure)));
    if (mode == ImportMode::move) fs::remove_all(source, ignored);
    return *copied;
}

// The order a user expects of names: letters without regard to case, runs of digits by their value
// ("Project 2" before "Project 10").
bool namesInOrder(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (std::isdigit(x) && std::isdigit(y)) {
            const std::size_t si = i, sj = j;
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]))) ++j;
            std::string_view da(a.data() + si, i - si), db(b.data() + sj, j - sj);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            continue;
        }
        if (std::tolower(x) != std::tolower(y)) return std::tolower(x) < std::tolower(y);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;
}

bool isInside(const fs::path& url, const fs::path& folder) {
    std::error_code error;
    const fs::path relative = fs::weakly_canonical(url, error).lexically_relative(fs::weakly_canonical(folder, error));
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Holds a document's lock for the time of a rename or a move to the trash, so that nobody opens it meanwhile;
// `busy` when someone has it open (an open project locks its package). A link is followed for the lock only.
class DocumentLock {
public:
    explicit DocumentLock(const fs::path& url) {
        fd_ = ::open(url.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) busy = errno == EWOULDBLOCK;
    }
    ~DocumentLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;
    bool busy = false;

private:
    int fd_ = -1;
};

// Why a name typed for a document cannot be used; empty when it can.
std::string refusedName(const std::string& name) {
    if (name.empty()) return "A document needs a name.";
    if (name.find('/') != std::string::npos) return "A name cannot contain \"/\".";
    if (name.find('\0') != std::string::npos) return "A name cannot contain a null character.";
    if (name.front() == '.') return "A name cannot begin with \".\".";
    return {};
}

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && lowercased(text.substr(text.size() - suffix.size())) == lowercased(suffix);
}

// The name a duplicate is numbered from: "Project 2" counts on from "Project".
std::string unnumbered(const std::string& stem) {
    const std::size_t space = stem.find_last_of(' ');
    if (space == std::string::npos || space == 0 || space + 1 == stem.size()) return stem;
    for (std::size_t i = space + 1; i < stem.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return stem;
    return stem.substr(0, space);
}

// Lists what a user reads in the browser: the create button, then the documents.
class BrowserView : public ui::View {
public:
    explicit BrowserView(DocumentBrowserViewController* browser) : browser_(browser) {}
    std::string kind() const override { return "DocumentBrowserView"; }
    void collectTexts(std::vector<std::string>& texts) const override {
        if (DocumentBrowserViewController* browser = browser_.get()) {
            if (browser->allowsDocumentCreation)
                texts.push_back(browser->localizedCreateDocumentActionTitle.value_or("Create Document"));
            for (auto& name : browser->itemNames()) texts.push_back(std::move(name));
        }
        View::collectTexts(texts);
    }

private:
    ui::Weak<DocumentBrowserViewController> browser_;
};

}  // namespace

fs::path userDocumentsDirectory() {
    if (documentsOverride()) return *documentsOverride();
    if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"); value && *value) return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / "Documents";
}

void setUserDocumentsDirectory(std::optional<fs::path> directory) { documentsOverride() = std::move(directory); }

void setDeclaredDocumentTypes(std::vector<std::string> fileExtensions) { declaredTypes() = std::move(fileExtensions); }

const std::vector<std::string>& declaredDocumentTypes() { return declaredTypes(); }

DocumentBrowserViewController::DocumentBrowserViewController()
    : DocumentBrowserViewController(declaredDocumentTypes()) {}

DocumentBrowserViewController::DocumentBrowserViewController(std::vector<std::string> fileExtensions)
    : extensions_(std::move(fileExtensions)), root_(userDocumentsDirectory()), directory_(root_) {
    defineAction("createDocument:", [this](ui::Sender) {
        if (allowsDocumentCreation) requestDocumentCreation();
    });
    shown_ = listFolder();
}

DocumentBrowserViewController::~DocumentBrowserViewController() = default;

// The system's reports of changes in the folder being browsed (inotify), read on the main loop.
struct DocumentBrowserViewController::FolderWatch {
    explicit FolderWatch(boost::asio::io_context& context) : stream(context) {}
    boost::asio::posix::stream_descriptor stream;
    fs::path directory;
    std::array<char, 4096> buffer{};
};

namespace {
template <class Watch, class Browser>
void readReports(const std::shared_ptr<Watch>& watch, ui::Weak<Browser> browser) {
    watch->stream.async_read_some(boost::asio::buffer(watch->buffer),
                                  [weak = std::weak_ptr<Watch>(watch), browser](boost::system::error_code error, std::size_t) {
                                      auto held = weak.lock();
                                      Browser* shown = browser.get();
                                      if (error || !held || !shown) return;
                                      shown->refreshItems();
                                      readReports(held, browser);
                                  });
}
}  // namespace

void DocumentBrowserViewController::watchFolder() {
    if (watch_ && watch_->directory == directory_) return;
    // Closing the stream ends the wait on the folder watched before.
    watch_.reset();
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return;
    constexpr std::uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    // No folder yet: the nearest folder above it that exists is watched, and its report of a new entry makes the
    // browser look (and watch) again.
    fs::path watched = directory_;
    std::error_code missing;
    while (!fs::is_directory(watched, missing) && watched.has_relative_path()) watched = watched.parent_path();
    if (::inotify_add_watch(descriptor, watched.c_str(), watched == directory_ ? changes : IN_CREATE | IN_MOVED_TO) < 0) {
        // None the system reports on: what the browser does itself still shows.
        ::close(descriptor);
        return;
    }
    auto watch = std::make_shared<FolderWatch>(dispatch::mainContext());
    boost::system::error_code error;
    watch->stream.assign(descriptor, error);
    if (error) {
        ::close(descriptor);
        return;
    }
    watch->directory = watched;
    watch_ = watch;
    readReports(watch, ui::Weak<DocumentBrowserViewController>(this));
}

void DocumentBrowserViewController::refreshItems() {
    watchFolder();
    auto listed = listFolder();
    if (listed == shown_) return;
    shown_ = std::move(listed);
    markChanged();
}

void DocumentBrowserViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    refreshItems();
}

void DocumentBrowserViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("directory", directory_.string());
    foundation::Array listed;
    for (const Item& item : itemsOf(shown_)) {
        foundation::Object entry{{"name", item.name}};
        if (item.isLoading) entry.set("loading", true);
        listed.emplace_back(std::move(entry));
    }
    p.set("items", std::move(listed));
    if (allowsDocumentCreation) p.set("createDocumentTitle", localizedCreateDocumentActionTitle.value_or("Create Document"));
    p.set("allowsPickingMultipleItems", allowsPickingMultipleItems);
    p.set("style", static_cast<int>(browserUserInterfaceStyle));
}

std::vector<const ui::Node*> DocumentBrowserViewController::childNodes() const {
    auto nodes = ViewController::childNodes();
    for (const auto& item : additionalLeadingNavigationBarButtonItems) ui::appendNode(nodes, item.get());
    for (const auto& item : additionalTrailingNavigationBarButtonItems) ui::appendNode(nodes, item.get());
    return nodes;
}

void DocumentBrowserViewController::loadView() { setView(std::make_shared<BrowserView>(this)); }

bool DocumentBrowserViewController::opens(const fs::path& url) const {
    const std::string extension = url.extension().string();
    if (extension.size() < 2) return false;
    const std::string wanted = lowercased(extension.substr(1));
    return std::any_of(extensions_.begin(), extensions_.end(),
                       [&](const std::string& e) { return lowercased(e) == wanted; });
}

std::vector<fs::path> DocumentBrowserViewController::listFolder() const {
    std::vector<fs::path> listed;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        const fs::path& url = entry.path();
        if (url.filename().string().starts_with(".") || !opens(url)) continue;
        listed.push_back(url);
    }
    std::sort(listed.begin(), listed.end(), [](const fs::path& a, const fs::path& b) {
        const std::string stemA = a.stem().string(), stemB = b.stem().string();
        if (stemA != stemB) return namesInOrder(stemA, stemB);
        return a.extension() < b.extension();
    });
    return listed;
}

std::vector<DocumentBrowserViewController::Item> DocumentBrowserViewController::itemsOf(const std::vector<fs::path>& urls) const {
    std::vector<Item> listed;
    listed.reserve(urls.size());
    for (const fs::path& url : urls) {
        Item item{shouldShowFileExtensions ? url.filename().string() : url.stem().string(), url, false};
        if (auto found = transitions_.find(url); found != transitions_.end()) item.isLoading = found->second->loadingProgress != nullptr;
        listed.push_back(std::move(item));
    }
    return listed;
}

std::vector<DocumentBrowserViewController::Item> DocumentBrowserViewController::items() const { return itemsOf(listFolder()); }

std::vector<std::string> DocumentBrowserViewController::itemNames() const {
    std::vector<std::string> names;
    for (auto& item : items()) names.push_back(std::move(item.name));
    return names;
}

std::shared_ptr<DocumentBrowserTransitionController>
DocumentBrowserViewController::transitionController(const fs::path& documentURL) {
    auto& controller = transitions_[documentURL];
    if (!controller) controller = std::make_shared<DocumentBrowserTransitionController>(documentURL, this);
    return controller;
}

void DocumentBrowserViewController::revealDocument(const fs::path& url, bool importIfNeeded, RevealCompletion completion) {
    std::optional<fs::path> revealed;
    std::optional<std::string> failure;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(url, error))) {
        failure = "The document \"" + url.filename().string() + "\" could not be found.";
    } else if (isInside(url, root_)) {
        revealed = url;
    } else if (importIfNeeded) {
        try {
            revealed = bringIn(url, root_, ImportMode::copy);
        } catch (const ImportError& e) {
            failure = e.what();
        }
    } else {
        failure = "The document \"" + url.filename().string() + "\" is not in the documents folder.";
    }
    if (revealed) directory_ = revealed->parent_path();
    refreshItems();
    ui::MainQueue::shared().async([completion = std::move(completion), revealed, failure] {
        if (completion) completion(revealed, failure);
    });
}

void DocumentBrowserViewController::requestDocumentCreation(std::optional<std::string> intent) {
    activeDocumentCreationIntent = std::move(intent);
    auto answered = std::make_shared<bool>(false);
    ImportHandler handler = [self = ui::Weak<DocumentBrowserViewController>(this), answered](
                                std::optional<fs::path> url, ImportMode mode) {
        if (*answered) return;
        *answered = true;
        DocumentBrowserViewController* browser = self.get();
        if (!browser) return;
        browser->activeDocumentCreationIntent.reset();
        if (url && mode != ImportMode::none) browser->importDocument(*url, mode);
    };
    if (DocumentBrowserDelegate* d = delegate.get()) d->didRequestDocumentCreation(*this, std::move(handler));
    else handler(std::nullopt, ImportMode::none);
}

void DocumentBrowserViewController::importDocument(const fs::path& source, ImportMode mode) {
    std::optional<fs::path> destination;
    std::optional<std::string> failure;
    try {
        destination = bringIn(source, directory_, mode);
    } catch (const ImportError& e) {
        failure = e.what();
    }
    refreshItems();
    ui::MainQueue::shared().async([self = ui::Weak<DocumentBrowserViewController>(this), source, destination, failure] {
        DocumentBrowserViewController* browser = self.get();
        if (!browser) return;
        DocumentBrowserDelegate* d = browser->delegate.get();
        if (!d) return;
        if (destination) d->didImportDocument(*browser, source, *destination);
        else d->failedToImportDocument(*browser, source, failure);
    });
}

std::vector<std::shared_ptr<ui::KeyCommand>> DocumentBrowserViewController::keyCommands() const {
    if (!allowsDocumentCreation) return {};
    return {ui::KeyCommand::make(localizedCreateDocumentActionTitle.value_or("Create Document"), "createDocument:", "n",
                                 ui::KeyModifier::command)};
}

bool DocumentBrowserViewController::userTapCreateDocument() {
    if (!allowsDocumentCreation || (isViewLoaded() && !ui::acceptsUserInput(view()))) return false;
    requestDocumentCreation();
    return true;
}

bool DocumentBrowserViewController::userPickDocuments(const std::vector<std::string>& names) {
    if (names.empty() || (names.size() > 1 && !allowsPickingMultipleItems)) return false;
    if (isViewLoaded() && !ui::acceptsUserInput(view())) return false;
    const auto listed = items();
    std::vector<fs::path> urls;
    for (const auto& name : names) {
        auto found = std::find_if(listed.begin(), listed.end(), [&](const Item& item) { return item.name == name; });
        if (found == listed.end()) return false;
        urls.push_back(found->url);
    }
    if (DocumentBrowserDelegate* d = delegate.get()) d->didPickDocuments(*this, urls);
    return true;
}

void DocumentBrowserViewController::userImportDocument(const fs::path& source, ImportMode mode) {
    if (mode != ImportMode::none) importDocument(source, mode);
}

// ---- Managing listed documents

std::optional<DocumentBrowserViewController::Item> DocumentBrowserViewController::listedItem(const std::string& name) const {
    for (Item& item : items())
        if (item.name == name) return std::move(item);
    return std::nullopt;
}

std::string DocumentBrowserViewController::shownName(const fs::path& url) const {
    return shouldShowFileExtensions ? url.filename().string() : url.stem().string();
}

// What the browser lists is read again after its own file work, whichever way the work ends.
struct DocumentBrowserViewController::RefreshAfter {
    DocumentBrowserViewController* browser;
    ~RefreshAfter() { browser->refreshItems(); }
};

bool DocumentBrowserViewController::isDocumentOpen(const fs::path& url) { return DocumentLock(url).busy; }

DocumentBrowserViewController::FileResult DocumentBrowserViewController::renameDocument(const fs::path& url,
                                                                                        const std::string& name) {
    const RefreshAfter refresh{this};
    if (std::string refused = refusedName(name); !refused.empty()) return {std::nullopt, refused};
    const std::string extension = url.extension().string();
    std::string stem = name;
    if (!extension.empty() && stem.size() > extension.size() && endsWithIgnoringCase(stem, extension))
        stem.resize(stem.size() - extension.size());
    const fs::path target = url.parent_path() / (stem + extension);
    if (target == url) return {url, {}};
    const std::string shown = "\"" + shownName(url) + "\"";
    if (auto found = transitions_.find(url); found != transitions_.end() && found->second->loadingProgress)
        return {std::nullopt, shown + " is opening, so it cannot be renamed."};
    DocumentLock lock(url);
    if (lock.busy) return {std::nullopt, shown + " is open, so it cannot be renamed. Close it first."};
    const int error = renameWithoutReplacing(url, target);
    if (error == 0) return {target, {}};
    if (error == EEXIST || error == ENOTEMPTY)
        return {std::nullopt, "The name \"" + shownName(target) + "\" is already taken. Please choose a different name."};
    return {std::nullopt, shown + " could not be renamed: " + std::strerror(error) + "."};
}

DocumentBrowserViewController::FileResult DocumentBrowserViewController::duplicateDocument(const fs::path& url) {
    const RefreshAfter refresh{this};
    const std::string shown = "\"" + shownName(url) + "\"";
    std::error_code error;
    const fs::file_status status = fs::symlink_status(url, error);
    if (error || !fs::exists(status)) return {std::nullopt, shown + " could not be duplicated: it no longer exists."};
    if (fs::is_symlink(status))
        return {std::nullopt, shown + " could not be duplicated: it is a link to a document elsewhere."};
    const fs::path folder = url.parent_path();
    // The copy is made in a private staging folder beside it and renamed into place, so the folder never lists a
    // half-copied document.
    std::string staging = (folder / ".duplicating-XXXXXX").string();
    if (!::mkdtemp(staging.data())) return {std::nullopt, shown + " could not be duplicated: " + std::strerror(errno) + "."};
    const fs::path copy = fs::path(staging) / url.filename();
    fs::copy(url, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    FileResult result;
    if (error) {
        result.error = shown + " could not be duplicated: " + error.message() + ".";
    } else {
        const fs::path base = unnumbered(url.stem().string()) + url.extension().string();
        for (int number = 2; number < 10000 && !result.url && result.error.empty(); ++number) {
            const fs::path to = folder / numberedName(base, number);
            const int failure = renameWithoutReplacing(copy, to);
            if (failure == 0) result.url = to;
            else if (failure != EEXIST && failure != ENOTEMPTY)
                result.error = shown + " could not be duplicated: " + std::strerror(failure) + ".";
        }
        if (!result.url && result.error.empty()) result.error = shown + " could not be duplicated: every name is taken.";
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return result;
}

DocumentBrowserViewController::FileResult DocumentBrowserViewController::trashDocument(const fs::path& url) {
    const RefreshAfter refresh{this};
    const std::string shown = "\"" + shownName(url) + "\"";
    if (auto found = transitions_.find(url); found != transitions_.end() && found->second->loadingProgress)
        return {std::nullopt, shown + " is opening, so it cannot be deleted."};
    DocumentLock lock(url);
    if (lock.busy) return {std::nullopt, shown + " is open, so it cannot be deleted. Close it first."};
    try {
        return {moveToTrash(url), {}};
    } catch (const TrashError& e) {
        return {std::nullopt, e.what()};
    }
}

void DocumentBrowserViewController::showFailure(const std::string& title, const std::string& message) {
    auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel));
    present(alert, true);
}

std::shared_ptr<ui::Menu> DocumentBrowserViewController::userOpenDocumentMenu(const std::string& name) {
    if (!listedItem(name)) return nullptr;
    const ui::Weak<DocumentBrowserViewController> self(this);
    auto rename = ui::Action::make("Rename", ui::Image::systemName("pencil"), [self, name](ui::Action&) {
        if (auto* browser = self.get()) browser->userRenameDocument(name);
    });
    auto duplicate = ui::Action::make("Duplicate", ui::Image::systemName("plus.square.on.square"), [self, name](ui::Action&) {
        if (auto* browser = self.get()) browser->userDuplicateDocument(name);
    });
    auto remove = ui::Action::make("Delete", ui::Image::systemName("trash"), [self, name](ui::Action&) {
        if (auto* browser = self.get()) browser->userDeleteDocument(name);
    });
    remove->attributes = ui::MenuElementAttributes{.destructive = true};
    return ui::Menu::make(name, {ui::Menu::make("", {rename, duplicate}, {.displayInline = true}),
                                 ui::Menu::make("", {remove}, {.displayInline = true})});
}

bool DocumentBrowserViewController::userRenameDocument(const std::string& name) {
    const auto item = listedItem(name);
    if (!item) return false;
    // Return in the field renames, as the Rename button does: the alert's preferred action.
    auto alert = ui::AlertController::make("Rename Document", std::nullopt, ui::AlertController::Style::alert);
    alert->addTextField([&](ui::TextField& field) {
        field.setText(item->name);
        field.placeholder = "Name";
        field.autocapitalizationType = ui::TextAutocapitalizationType::none;
    });
    const ui::Weak<DocumentBrowserViewController> self(this);
    const ui::Weak<ui::AlertController> prompt(alert.get());
    auto rename = ui::AlertAction::make("Rename", ui::AlertAction::Style::standard, [self, prompt, url = item->url](ui::AlertAction&) {
        DocumentBrowserViewController* browser = self.get();
        ui::AlertController* shown = prompt.get();
        if (!browser || !shown || shown->textFields().empty()) return;
        const FileResult result = browser->renameDocument(url, shown->textFields().front()->text().value_or(""));
        if (!result.url) browser->showFailure("Could Not Rename", result.error);
    });
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    alert->addAction(rename);
    alert->preferredAction = rename;
    // The name is there to be typed over.
    present(alert, true, [prompt] {
        ui::AlertController* shown = prompt.get();
        if (!shown || shown->textFields().empty()) return;
        ui::TextField& field = *shown->textFields().front();
        if (field.becomeFirstResponder()) field.selectAll();
    });
    return true;
}

bool DocumentBrowserViewController::userDuplicateDocument(const std::string& name) {
    const auto item = listedItem(name);
    if (!item) return false;
    const FileResult result = duplicateDocument(item->url);
    if (!result.url) showFailure("Could Not Duplicate", result.error);
    return true;
}

bool DocumentBrowserViewController::userDeleteDocument(const std::string& name) {
    const auto item = listedItem(name);
    if (!item) return false;
    auto alert = ui::AlertController::make("Delete \"" + item->name + "\"?", "The document moves to the trash.",
                                           ui::AlertController::Style::alert);
    const ui::Weak<DocumentBrowserViewController> self(this);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction::make("Delete", ui::AlertAction::Style::destructive, [self, url = item->url](ui::AlertAction&) {
        DocumentBrowserViewController* browser = self.get();
        if (!browser) return;
        const FileResult result = browser->trashDocument(url);
        if (!result.url) browser->showFailure("Could Not Delete", result.error);
    }));
    present(alert, true);
    return true;
}

}  // namespace documents
