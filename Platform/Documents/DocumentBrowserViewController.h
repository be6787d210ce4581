#pragma once
// The document browser over the user's documents folder: it lists the documents of the types it opens (by
// file extension; packages are folders), creates new ones through its delegate, imports documents from
// elsewhere (moved or copied in under a name not yet taken: "Project.tarn", "Project 2.tarn", ...), reveals a
// document by its path, and shows a document as loading while its transition controller carries a progress.
// On a listed document it offers what a person manages documents with: rename (the extension kept), duplicate
// ("Project 2.tarn", "Project 3.tarn", ...) and delete, which moves the document to the desktop's trash
// (Trash.h) after a confirmation. A document that is open, in this program or another (its package locked, as
// an open project's is), or that is loading here is neither renamed nor deleted underneath itself.
//
// Main thread only. The file work of an import happens when it is asked for; the delegate hears of its result
// on a later turn of the main queue, as do the completions of `revealDocument`.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ViewController.h"

namespace documents {

// The user's documents folder: set here (tests), else $XDG_DOCUMENTS_DIR, else ~/Documents.
std::filesystem::path userDocumentsDirectory();
void setUserDocumentsDirectory(std::optional<std::filesystem::path> directory);

// The extensions of the document types the app declares (its information property list would); a browser
// made without a list opens these.
void setDeclaredDocumentTypes(std::vector<std::string> fileExtensions);
const std::vector<std::string>& declaredDocumentTypes();

// How far a piece of work has come; a total of -1 is indeterminate.
struct Progress {
    std::int64_t totalUnitCount = -1;
    std::int64_t completedUnitCount = 0;
    bool isIndeterminate() const { return totalUnitCount < 0; }
};

// The browser's side of opening one document: while it holds a loading progress the browser shows the
// document as loading; the target view is the view the opened document grows from.
class DocumentBrowserTransitionController {
public:
    explicit DocumentBrowserTransitionController(std::filesystem::path documentURL, ui::Node* browser = nullptr)
        : loadingProgress(browser), url_(std::move(documentURL)) {}
    const std::filesystem::path& documentURL() const { return url_; }
    // While set, the browser shows the document as loading: setting or clearing it marks the browser.
    class LoadingProgress {
    public:
        explicit LoadingProgress(ui::Node* browser) : browser_(browser) {}
        LoadingProgress& operator=(std::shared_ptr<Progress> progress) {
            if (progress == progress_) return *this;
            progress_ = std::move(progress);
            if (ui::Node* browser = browser_.get()) browser->markChanged();
            return *this;
        }
        explicit operator bool() const { return progress_ != nullptr; }
        bool operator==(std::nullptr_t) const { return progress_ == nullptr; }
        Progress* operator->() const { return progress_.get(); }
        const std::shared_ptr<Progress>& get() const { return progress_; }

    private:
        std::shared_ptr<Progress> progress_;
        ui::Weak<ui::Node> browser_;
    };
    LoadingProgress loadingProgress;
    ui::Weak<ui::View> targetView;

private:
    std::filesystem::path url_;
};

enum class ImportMode { none, copy, move };
// Called once by the delegate with the document to bring in and how; no URL or mode none brings in nothing.
using ImportHandler = std::function<void(std::optional<std::filesystem::path> url, ImportMode mode)>;

enum class BrowserUserInterfaceStyle { white, light, dark };

class DocumentBrowserViewController;

class DocumentBrowserDelegate {
public:
    virtual ~DocumentBrowserDelegate() = default;
    // Without this, a creation request brings in nothing.
    virtual void didRequestDocumentCreation(DocumentBrowserViewController& browser, ImportHandler importHandler) {
        (void)browser;
        importHandler(std::nullopt, ImportMode::none);
    }
    virtual void didPickDocuments(DocumentBrowserViewController& browser, const std::vector<std::filesystem::path>& urls) {
        (void)browser;
        (void)urls;
    }
    virtual void didImportDocument(DocumentBrowserViewController& browser, const std::filesystem::path& source,
                                   const std::filesystem::path& destination) {
        (void)browser;
        (void)source;
        (void)destination;
    }
    virtual void failedToImportDocument(DocumentBrowserViewController& browser, const std::filesystem::path& url,
                                        const std::optional<std::string>& error) {
        (void)browser;
        (void)url;
        (void)error;
    }
};

class DocumentBrowserViewController : public ui::ViewController {
public:
    // Opens the declared document types.
    DocumentBrowserViewController();
    explicit DocumentBrowserViewController(std::vector<std::string> fileExtensions);
    ~DocumentBrowserViewController() override;
    std::string kind() const override { return "DocumentBrowserViewController"; }
    // What it lists is the folder as last read: when the browser is made, when it appears, after its own file
    // work, when the system reports a change of the folder, and on `refreshItems`; never on each frame.
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    std::vector<const ui::Node*> childNodes() const override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // Reads the folder being browsed again, and marks the browser when what it lists changed.
    void refreshItems();

    ui::WeakDelegate<DocumentBrowserDelegate> delegate;
    bool allowsDocumentCreation = true;
    bool allowsPickingMultipleItems = true;
    bool shouldShowFileExtensions = false;
    BrowserUserInterfaceStyle browserUserInterfaceStyle = BrowserUserInterfaceStyle::white;
    std::optional<std::string> localizedCreateDocumentActionTitle;
    std::vector<std::shared_ptr<ui::BarButtonItem>> additionalLeadingNavigationBarButtonItems;
    std::vector<std::shared_ptr<ui::BarButtonItem>> additionalTrailingNavigationBarButtonItems;
    // The intent of the creation asked for by a launch action, until the delegate answers it.
    std::optional<std::string> activeDocumentCreationIntent;

    const std::vector<std::string>& fileExtensions() const { return extensions_; }
    // The folder being browsed: the documents folder, or the folder of the document revealed last.
    const std::filesystem::path& currentDirectory() const { return directory_; }

    // One per document, kept by the browser.
    std::shared_ptr<DocumentBrowserTransitionController> transitionController(const std::filesystem::path& documentURL);

    // Shows the document in its folder. A document outside the documents folder is copied in when
    // `importIfNeeded`, else refused; a missing one is an error. The completion gets the revealed path or an
    // error's description.
    using RevealCompletion =
        std::function<void(std::optional<std::filesystem::path> revealed, std::optional<std::string> error)>;
    void revealDocument(const std::filesystem::path& url, bool importIfNeeded, RevealCompletion completion);

    // Asks the delegate for a new document, with a creation intent when a launch action asks.
    void requestDocumentCreation(std::optional<std::string> intent = std::nullopt);

    // "New Document" (Command-N) while creation is allowed.
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    // What the browser lists: the documents it opens in the folder being browsed, by name (without regard to
    // case, numbers by value).
    struct Item {
        std::string name;  // without the extension unless extensions are shown
        std::filesystem::path url;
        bool isLoading = false;
        friend bool operator==(const Item&, const Item&) = default;
    };
    std::vector<Item> items() const;
    std::vector<std::string> itemNames() const;

    // The create button; false when creation is not allowed.
    bool userTapCreateDocument();
    // Picks listed documents by name; false (and nothing picked) when a name is not listed, or for several
    // names while picking several items is not allowed.
    bool userPickDocuments(const std::vector<std::string>& names);
    // Brings in a document from elsewhere (another app, a drop).
    void userImportDocument(const std::filesystem::path& source, ImportMode mode = ImportMode::copy);

    // A listed document's menu (a right-click or long press on it): "Rename", "Duplicate", then "Delete";
    // null for a name that is not listed.
    std::shared_ptr<ui::Menu> userOpenDocumentMenu(const std::string& name);
    // Rename (F2) asks for the new name in an alert; Delete (the Delete key) asks to confirm, naming the
    // document; Duplicate makes the copy at once. Refusals and failures show in an alert titled by what
    // failed. False for a name that is not listed.
    bool userRenameDocument(const std::string& name);
    bool userDuplicateDocument(const std::string& name);
    bool userDeleteDocument(const std::string& name);

    // The file work behind them, on a document of the folder: where it is now, or why it was refused (a text
    // for the person).
    struct FileResult {
        std::optional<std::filesystem::path> url;
        std::string error;
    };
    // The name as listed (with or without the extension, which is kept either way); refused when empty, with
    // "/" or a null character, beginning with "." (hidden, "." and ".."), taken, or when the document is open.
    FileResult renameDocument(const std::filesystem::path& url, const std::string& name);
    // A copy beside it under the first free numbered name; a link to a document elsewhere is not copied.
    FileResult duplicateDocument(const std::filesystem::path& url);
    // Moves it to the home trash; refused while the document is open.
    FileResult trashDocument(const std::filesystem::path& url);
    // Whether a program holds the document open: its package (or file) is locked, as an open project's is.
    static bool isDocumentOpen(const std::filesystem::path& url);

private:
    bool opens(const std::filesystem::path& url) const;
    std::optional<Item> listedItem(const std::string& name) const;
    // The name a person reads for the document.
    std::string shownName(const std::filesystem::path& url) const;
    void showFailure(const std::string& title, const std::string& message);
    void importDocument(const std::filesystem::path& source, ImportMode mode);

    // The documents it opens in the folder, in the order listed.
    std::vector<std::filesystem::path> listFolder() const;
    std::vector<Item> itemsOf(const std::vector<std::filesystem::path>& urls) const;
    void watchFolder();

    std::vector<std::string> extensions_;
    std::filesystem::path root_;  // the documents folder when the browser was made
    std::filesystem::path directory_;
    std::vector<std::filesystem::path> shown_;  // the folder's documents as last read
    struct FolderWatch;
    std::shared_ptr<FolderWatch> watch_;
    struct RefreshAfter;
    std::map<std::filesystem::path, std::shared_ptr<DocumentBrowserTransitionController>> transitions_;
};

}  // namespace documents
