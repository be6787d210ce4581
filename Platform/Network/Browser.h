#pragma once
// Browsing for services of one type. A browser reports its state and, after every change, the whole
// set of services found so far. Handlers run on the loop the browser was made for.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Platform/Network/Endpoint.h"

namespace network {

struct BrowseResult {
    ServiceEndpoint endpoint;
    friend auto operator<=>(const BrowseResult&, const BrowseResult&) = default;
    friend bool operator==(const BrowseResult&, const BrowseResult&) = default;
};
using BrowseResults = std::set<BrowseResult>;

struct BrowserState {
    enum class Kind { setup, ready, waiting, failed, cancelled };
    Kind kind = Kind::setup;
    std::string error;  // waiting and failed: what went wrong
};

class Browser {
public:
    virtual ~Browser() = default;

    std::function<void(const BrowserState&)> stateUpdateHandler;
    std::function<void(const BrowseResults&)> browseResultsChangedHandler;

    virtual void start() = 0;
    // Stops the browse; no handler is called after this returns.
    virtual void cancel() = 0;
};

using BrowserFactory = std::function<std::unique_ptr<Browser>(const std::string& serviceType)>;

}  // namespace network
