#include "GrammarDeck/Queries.h"

#include <string>

#include "GrammarDeck/Bundle.h"

namespace grammardeck::detail {

template <const char* BundleName>
std::optional<std::filesystem::path> QueryModule<BundleName>::url(std::string_view forQuery) {
    return moduleBundle(BundleName).url("queries/" + std::string(forQuery), "scm");
}

template <const char* BundleName>
std::filesystem::path QueryModule<BundleName>::requiredURL(std::string_view forQuery) {
    if (auto found = url(forQuery)) return *found;
    fatalError("bundle " + std::string(BundleName) + " has no query named " + std::string(forQuery));
}

template struct QueryModule<httpBundle>;
template struct QueryModule<formBundle>;
template struct QueryModule<multipartBundle>;
template struct QueryModule<jsonBundle>;
template struct QueryModule<htmlBundle>;
template struct QueryModule<cssBundle>;
template struct QueryModule<javascriptBundle>;

}  // namespace grammardeck::detail
