#pragma once
// A project's request editors as the lists change them: their order, and the target and request line of a
// new editor made from a URL on the pasteboard.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Requests/Editor.h"

namespace tarn {

// A stable sort: by timestamp, or by title in the order a file browser uses (letter case ignored, runs of
// digits by their value). Editors that compare alike keep their order in either direction.
std::vector<Editor> sortedEditors(std::vector<Editor> editors, const Editor::Sorting& sorting);

// The order after choosing a key: the current key flips its order, the other key starts descending.
Editor::Sorting nextSorting(const Editor::Sorting& current, Editor::Sorting::Key chosen);

struct PastedTarget {
    HTTP::Target target;
    std::string hostHeader;  // the host as the Host line carries it (an IPv6 address in brackets)
    std::string path;        // the request target: path and query as written, "/" for an empty path
};

// An "http" or "https" URL (any letter case; none counts as "https") with a host: the target (the URL's port,
// else the scheme's) and the request target. Percent escapes stay as written, so an escaped line break stays
// three characters in the request line; the fragment is dropped, as it never travels in a request. Nothing
// for any other text, and for a host that decodes to blanks or control characters.
std::optional<PastedTarget> pastedTarget(std::string_view text);

}  // namespace tarn
