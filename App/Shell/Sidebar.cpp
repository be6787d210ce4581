#include "App/Shell/Sidebar.h"

#include "Platform/UI/MainQueue.h"

namespace tarn {

namespace {

constexpr std::string_view editorSymbol = "square.and.pencil";

std::string sectionTitle(Sidebar::Section section) {
    return section == Sidebar::Section::tools ? "Tools" : "Editors";
}

}  // namespace

std::size_t Sidebar::ItemHash::operator()(const Item& item) const {
    std::size_t hash = std::hash<std::size_t>()(item.value.index());
    auto combine = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    if (const Section* section = item.headerSection()) combine(std::hash<std::string>()(sectionTitle(*section)));
    if (const Tool* tool = item.toolKind()) combine(static_cast<std::size_t>(*tool));
    if (const Model* model = item.editorModel()) {
        combine(std::hash<std::int64_t>()(model->id));
        combine(std::hash<std::string>()(model->title));
        combine(std::hash<std::string>()(model->symbol));
    }
    return hash;
}

Sidebar::Sidebar()
    : headerRegistration_([](ui::CollectionViewListCell& cell, const ui::IndexPath&, const Item& item) {
          auto content = ui::ListContentConfiguration::sidebarHeader();
          content.text = sectionTitle(*item.headerSection());
          cell.contentConfiguration = content;
          cell.accessories = {ui::CellAccessory::outlineDisclosure()};
      }),
      rowRegistration_([](ui::CollectionViewListCell& cell, const ui::IndexPath&, const Item& item) {
          auto content = ui::ListContentConfiguration::sidebarCell();
          if (const Tool* tool = item.toolKind()) {
              content.image = toolImage(*tool);
              content.text = toolTitle(*tool);
          } else if (const Model* model = item.editorModel()) {
              content.image = ui::Image::systemName(model->symbol);
              content.text = model->title;
          }
          cell.contentConfiguration = content;
          cell.accessories = {};
          cell.indentationLevel = 0;
      }) {}

Sidebar::~Sidebar() { ui::printDeinit("Sidebar"); }

void Sidebar::loadView() {
    ui::CollectionViewController::loadView();
    ui::CollectionView& list = collectionView();
    list.listConfiguration.appearance = ui::ListConfiguration::Appearance::sidebar;
    list.accessibilityLabel = sectionTitle(Section::tools);
    ui::Weak<Sidebar> weak(this);
    list.listConfiguration.leadingSwipeActionsConfigurationProvider = [weak](const ui::IndexPath& indexPath) {
        Sidebar* self = weak.get();
        return self ? self->swipeActions(indexPath, true) : std::nullopt;
    };
    list.listConfiguration.trailingSwipeActionsConfigurationProvider = [weak](const ui::IndexPath& indexPath) {
        Sidebar* self = weak.get();
        return self ? self->swipeActions(indexPath, false) : std::nullopt;
    };
    list.dropDelegate = this;
}

Sidebar::DataSource& Sidebar::dataSource() {
    if (!dataSource_) {
        dataSource_ = std::make_shared<DataSource>(
            collectionView(), [this](ui::CollectionView& view, const ui::IndexPath& indexPath, const Item& item) {
                const auto& registration = item.headerSection() ? headerRegistration_ : rowRegistration_;
                return std::static_pointer_cast<ui::CollectionViewCell>(
                    view.dequeueConfiguredReusableCell(registration, indexPath, item));
            });
    }
    return *dataSource_;
}

std::optional<ui::SwipeActionsConfiguration> Sidebar::swipeActions(const ui::IndexPath& indexPath, bool leading) {
    const auto item = dataSource().itemIdentifierFor(indexPath);
    if (!item || !item->editorModel()) return ui::SwipeActionsConfiguration{};
    ui::Weak<Sidebar> weak(this);
    const Item row = *item;
    auto handler = [weak, row, leading](ui::ContextualAction&, ui::View&, std::function<void(bool)> completion) {
        completion(true);
        Sidebar* self = weak.get();
        if (!self) return;
        const auto& callback = leading ? self->renaming : self->deleting;
        if (callback) callback(row);
    };
    // The title is also the action's accessible name.
    auto action = ui::ContextualAction::make(leading ? ui::ContextualActionStyle::normal : ui::ContextualActionStyle::destructive,
                                             leading ? "Rename" : "Delete", handler);
    action->image = ui::Image::systemName(leading ? "pencil" : "trash");
    if (leading) action->backgroundColor = ui::Color::systemBlue();
    return ui::SwipeActionsConfiguration{{action}};
}

void Sidebar::update(const std::vector<Tool>& tools, const std::vector<Editor>& editors, bool animated) {
    ui::CollectionView& list = collectionView();
    const auto selectedBefore = list.indexPathsForSelectedItems();
    const std::optional<ui::IndexPath> remembered =
        selectedBefore.empty() ? std::nullopt : std::optional<ui::IndexPath>(selectedBefore.front());

    ui::SectionSnapshot<Item, ItemHash> toolSection;
    const Item toolsHeader = Item::header(Section::tools);
    toolSection.append({toolsHeader});
    toolSection.expand({toolsHeader});
    std::vector<Item> toolRows;
    for (Tool tool : tools) toolRows.push_back(Item::tool(tool));
    toolSection.append(toolRows, toolsHeader);
    dataSource().apply(std::move(toolSection), Section::tools, animated);

    ui::SectionSnapshot<Item, ItemHash> editorSection;
    const Item editorsHeader = Item::header(Section::editors);
    editorSection.append({editorsHeader});
    editorSection.expand({editorsHeader});
    std::vector<Item> editorRows;
    for (const Editor& editor : editors) editorRows.push_back(Item::editor({editor.id, editor.title, std::string(editorSymbol)}));
    editorSection.append(editorRows, editorsHeader);
    dataSource().apply(std::move(editorSection), Section::editors, animated);

    if (!remembered || !list.indexPathsForSelectedItems().empty()) return;
    const bool inside = remembered->section < list.numberOfSections() &&
                        remembered->row < list.numberOfItemsInSection(remembered->section);
    if (!inside) {
        if (selecting) selecting(std::nullopt);
        return;
    }
    list.selectItem(*remembered, false, ui::TableViewScrollPosition::middle);
    if (selecting) selecting(dataSource().itemIdentifierFor(*remembered));
}

std::optional<Sidebar::Item> Sidebar::selectedItem() {
    const auto selected = collectionView().indexPathsForSelectedItems();
    if (selected.empty()) return std::nullopt;
    return dataSource().itemIdentifierFor(selected.front());
}

void Sidebar::select(const Item& item) {
    const auto indexPath = dataSource().indexPathFor(item);
    if (!indexPath) return;
    collectionView().selectItem(*indexPath, false, ui::TableViewScrollPosition::middle);
    if (selecting) selecting(item);
}

void Sidebar::didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (selecting) selecting(dataSource().itemIdentifierFor(indexPath));
}

ui::DropProposal Sidebar::dropSessionDidUpdate(ui::CollectionView&, std::optional<ui::IndexPath> destination) {
    using Operation = ui::DropProposal::Operation;
    if (!destination) return {Operation::copy, ui::DropProposal::Intent::unspecified};
    const auto item = dataSource().itemIdentifierFor(*destination);
    if (item && item->editorModel()) return {Operation::copy, ui::DropProposal::Intent::unspecified};
    return {Operation::forbidden, ui::DropProposal::Intent::unspecified};
}

void Sidebar::performDrop(ui::CollectionView&, std::optional<ui::IndexPath>, const std::vector<std::uint8_t>& payload) {
    // Only a UUID's 16 bytes identify an entry; a longer or shorter payload is not one.
    if (payload.size() != 16) return;
    foundation::UUID::Bytes bytes;
    std::copy(payload.begin(), payload.end(), bytes.begin());
    ui::MainQueue::shared().async([weak = ui::Weak<Sidebar>(this), uuid = foundation::UUID(bytes)] {
        Sidebar* self = weak.get();
        if (self && self->droppingID) self->droppingID(uuid);
    });
}

}  // namespace tarn
