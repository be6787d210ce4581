#include "App/MacLinkScreens/ReceiverController.h"

#include "App/Sheets/InstallProxyController.h"
#include "App/Views/Alerts.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

constexpr const char* kNotInstalled = "VPN extension not installed.";
constexpr const char* kReachability =
    "Make sure that remote host is reachable and Tarnwick app is running and in enabled state.";

template <class... F> struct overloaded : F... {
    using F::operator()...;
};

ReceiverController::State stateOf(const ConnectionStatus& status) {
    return std::visit(overloaded{
                          [](const ConnectionStatus::Idle&) -> ReceiverController::State { return ReceiverController::Idle{}; },
                          [](const ConnectionStatus::Connecting&) -> ReceiverController::State { return ReceiverController::Connecting{}; },
                          [](const ConnectionStatus::Connected&) -> ReceiverController::State { return ReceiverController::Ready{}; },
                          [](const ConnectionStatus::Error& error) -> ReceiverController::State {
                              return ReceiverController::Error{error.text};
                          },
                      },
                      status.value);
}

std::shared_ptr<ui::Label> makeLabel(ui::TextStyle style) {
    auto label = std::make_shared<ui::Label>();
    label->font = ui::Font::preferredFont(style);
    label->translatesAutoresizingMaskIntoConstraints = false;
    return label;
}

}  // namespace

// The tunnel manager as the status poll sees it, with its replies brought back to the main queue: the tunnel
// answers on a queue of its own.
class ReceiverController::MainQueueLink final : public TunnelLink {
public:
    explicit MainQueueLink(TunnelManager& manager) : manager_(manager) {}
    bool isTunnelConnected() const override { return manager_.isTunnelConnected(); }
    bool sendProviderMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply) override {
        return manager_.sendProviderMessage(message, [reply = std::move(reply)](std::optional<foundation::Data> data) {
            dispatch::asyncOnMain([reply, data = std::move(data)] { reply(data); });
        });
    }

private:
    TunnelManager& manager_;
};

ReceiverController::ReceiverController(Receiver receiverValue, Settings& settingsValue)
    : settings(settingsValue),
      tunnelManager(TunnelManager::make(settingsValue, nullptr, true)),
      spinner(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)),
      statusLabel(makeLabel(ui::TextStyle::title1)),
      infoLabel(makeLabel(ui::TextStyle::body)),
      receiver(std::move(receiverValue)),
      link_(std::make_unique<MainQueueLink>(*tunnelManager)) {
    ui::Weak<ReceiverController> weak(this);
    poller_ = std::make_unique<LinkStatusPoller>(*link_, [weak](const ConnectionStatus& status) {
        if (weak) weak->setState(stateOf(status));
    });
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::SystemNotification::applicationDidBecomeActive, [weak](const ui::Notification&) {
        if (weak) weak->startPoll();
    });
    center.addObserver(this, ui::SystemNotification::applicationDidEnterBackground, [weak](const ui::Notification&) {
        if (weak) weak->stopPoll();
    });
    center.addObserver(this, std::string(updatedProxyStatus), [weak](const ui::Notification& notification) {
        if (auto status = notification.objectAs<TunnelManager::Status>(); status && weak) weak->applyProxyStatus(*status);
    });
    defineAction("unpairAction", [this](ui::Sender) { unpairAction(); });
    defineAction("endSession:", [this](ui::Sender) { endSession(); });
}

std::vector<std::shared_ptr<ui::KeyCommand>> ReceiverController::keyCommands() const {
    return escapeKeyCommands("End Session", "endSession:");
}

ReceiverController::~ReceiverController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    if (timer_) timer_->invalidate();
    ui::printDeinit("ReceiverController");
}

void ReceiverController::setState(State state) {
    state_ = std::move(state);
    std::visit(overloaded{
                   [this](const Error& error) {
                       spinner->stopAnimating();
                       statusLabel->setText("Error");
                       infoLabel->setText(error.text);
                   },
                   [this](const Idle&) {
                       spinner->stopAnimating();
                       statusLabel->setText(std::nullopt);
                       infoLabel->setText(std::nullopt);
                   },
                   [this](const Connecting&) {
                       spinner->startAnimating();
                       statusLabel->setText("Connecting...");
                       infoLabel->setText(kReachability);
                   },
                   [this](const Ready&) {
                       spinner->stopAnimating();
                       statusLabel->setText("Connected");
                       infoLabel->setText(kReachability);
                   },
               },
               state_);
}

void ReceiverController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("Send to Mac");
    ui::View& root = view();
    root.backgroundColor = ui::Color::systemBackground();

    auto image = std::make_shared<ui::ImageView>(ui::Image::systemName("macbook"));
    image->contentMode = ui::ContentMode::scaleAspectFit;
    image->accessibilityLabel = "Mac";
    auto name = makeLabel(ui::TextStyle::headline);
    name->setText(receiver.name);
    ui::ButtonConfiguration removeLook = ui::ButtonConfiguration::borderedProminent();
    removeLook.title = "Remove Pairing";
    removeLook.image = ui::Image::systemName("xmark", ui::SymbolConfiguration::withScale(ui::SymbolScale::small));
    removeLook.cornerStyle = ui::ButtonConfiguration::CornerStyle::capsule;
    removeLook.buttonSize = ui::ButtonConfiguration::Size::small;
    removeLook.imagePadding = 5;
    removeLook.baseBackgroundColor = ui::Color::systemRed();
    auto remove = std::make_shared<ui::Button>(ui::ButtonType::system);
    remove->configuration = removeLook;
    remove->setTitle("Remove Pairing", ui::ControlState::normal);
    remove->addTarget(this, "unpairAction", ui::ControlEvent::touchUpInside);

    auto top = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{image, name, remove});
    top->axis = ui::LayoutAxis::vertical;
    top->alignment = ui::StackAlignment::center;
    top->spacing = 20;
    top->setCustomSpacing(-40, image.get());

    infoLabel->textColor = ui::Color::secondaryLabel();
    infoLabel->textAlignment = ui::TextAlignment::center;
    infoLabel->numberOfLines = 0;
    auto texts = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{statusLabel, infoLabel});
    texts->axis = ui::LayoutAxis::vertical;
    texts->alignment = ui::StackAlignment::center;
    texts->spacing = 10;

    auto footer = std::make_shared<ui::VisualEffectView>("systemThinMaterial");
    ui::ButtonConfiguration endLook = ui::ButtonConfiguration::filled();
    endLook.buttonSize = ui::ButtonConfiguration::Size::large;
    endLook.baseBackgroundColor = ui::Color::tint();
    endLook.attributedTitle = ui::AttributedString().append({"End Session", ui::Font::preferredFont(ui::TextStyle::headline), {}, {}});
    auto end = ui::Button::make(ui::ButtonType::system,
                                ui::Action::make("End Session", std::nullopt, [weak = ui::Weak<ReceiverController>(this)](ui::Action&) {
                                    if (weak) weak->endSession();
                                }));
    end->configuration = endLook;

    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>{image, top, spinner, texts, footer, end}) {
        subview->translatesAutoresizingMaskIntoConstraints = false;
    }
    root.addSubview(top);
    root.addSubview(spinner);
    root.addSubview(texts);
    root.addSubview(footer);
    footer->addSubview(end);
    ui::LayoutConstraint::activate({
        image->widthAnchor().constraint(200),
        image->heightAnchor().constraint(200),
        top->centerXAnchor().constraint(root.centerXAnchor()),
        top->centerYAnchor().constraint(root.centerYAnchor(), -80),
        spinner->centerXAnchor().constraint(image->centerXAnchor()),
        spinner->centerYAnchor().constraint(image->centerYAnchor()),
        texts->leadingAnchor().constraint(root.safeAreaLayoutGuide().leadingAnchor(), 30),
        texts->trailingAnchor().constraint(root.safeAreaLayoutGuide().trailingAnchor(), -30),
        texts->topAnchor().constraint(top->bottomAnchor(), 40),
        footer->leadingAnchor().constraint(root.leadingAnchor()),
        footer->trailingAnchor().constraint(root.trailingAnchor()),
        footer->bottomAnchor().constraint(root.bottomAnchor()),
        end->topAnchor().constraint(footer->topAnchor(), 15),
        end->leadingAnchor().constraint(footer->safeAreaLayoutGuide().leadingAnchor(), 20),
        end->trailingAnchor().constraint(footer->safeAreaLayoutGuide().trailingAnchor(), -20),
        end->bottomAnchor().constraint(footer->safeAreaLayoutGuide().bottomAnchor(), -60),
    });

    setState(Idle{});
    startTunnel();
}

void ReceiverController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    startPoll();
}

void ReceiverController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    stopPoll();
}

void ReceiverController::startTunnel() {
    // The start holds the screen until it has gone through, so that an ended session can stop it.
    auto self = std::static_pointer_cast<ReceiverController>(shared_from_this());
    ne::TunnelProviderManager::loadAllFromPreferences([self](auto managers, auto) {
        self->tunnelManager->updateStatus(managers, [self](const TunnelManager::Status& status) {
            if (self->isEnded_) return;
            if (!status.installed) {
                self->setState(Error{kNotInstalled});
                self->showInstallGuide();
                return;
            }
            self->tunnelManager->start([self](const TunnelManager::Result& result) {
                if (self->isEnded_) {
                    self->stopTunnel();
                    return;
                }
                if (const auto* failure = std::get_if<std::string>(&result)) showAlert(*self, "Error", *failure);
                else self->setState(Connecting{});
            });
        });
    });
}

void ReceiverController::showInstallGuide() {
    present(std::make_shared<ui::NavigationController>(std::make_shared<InstallProxyController>(tunnelManager, settings)), true);
}

void ReceiverController::applyProxyStatus(const TunnelManager::Status& status) {
    if (isEnded_) return;
    if (!status.installed) {
        setState(Error{kNotInstalled});
        if (isViewLoaded() && view().window() && !presentedViewController()) showInstallGuide();
    } else if (status.installed->vpnStatus == ne::VPNStatus::disconnected && !std::holds_alternative<Error>(state_)) {
        setState(Idle{});
    }
}

void ReceiverController::startPoll() {
    stopPoll();
    if (!isViewLoaded() || !view().window()) return;
    timer_ = ui::Timer::scheduledTimer(pollInterval, true, [weak = ui::Weak<ReceiverController>(this)](ui::Timer&) {
        if (weak) weak->pollStatus();
    });
}

void ReceiverController::stopPoll() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ReceiverController::pollStatus() { poller_->pollStatus(); }

void ReceiverController::stopTunnel() {
    const auto& installed = tunnelManager->status().installed;
    if (!installed) return;
    const auto session = installed->manager->connection();
    switch (session->status()) {
        case ne::VPNStatus::connecting:
        case ne::VPNStatus::connected:
        case ne::VPNStatus::reasserting: session->stopVPNTunnel(); break;
        case ne::VPNStatus::invalid:
        case ne::VPNStatus::disconnected:
        case ne::VPNStatus::disconnecting: break;
    }
}

void ReceiverController::endSession() {
    isEnded_ = true;
    stopTunnel();
    dismiss(true);
}

void ReceiverController::unpairAction() {
    ui::Weak<ReceiverController> weak(this);
    showConfirmation(*this, "Remove Pairing", std::nullopt, "Remove", ui::AlertAction::Style::destructive,
                     ui::AlertController::Style::alert, std::nullopt, [weak](ui::AlertAction&) {
                         if (!weak) return;
                         weak->settings.setPairedReceiver(std::nullopt);
                         weak->endSession();
                     });
}

}  // namespace tarn
