#pragma once
// A match-and-replace rule: which requests it matches, what happens to them and to their responses.
// The engine's twin decodes the same encoding (it ignores "flag"); every non-optional key is always written.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Model/Flag.h"
#include "App/Model/KeyValuePair.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

struct Rewrite {
    enum class Scheme { any, http, https };
    enum class Method { any, get, post, put, patch, options, delete_ };
    enum class URIOption { original, custom, replace };
    enum class BodyOption { original, custom, replace };

    static const std::array<Scheme, 3> allSchemes;
    static const std::array<Method, 7> allMethods;
    static const std::array<URIOption, 3> allURIOptions;
    static const std::array<BodyOption, 3> allBodyOptions;

    // One find-and-replace pair; a `match` written between two slashes is a regular expression.
    struct Replace {
        std::string match;
        std::string value;

        void encode(foundation::KeyedEncoder& e) const;
        static Replace decode(const foundation::KeyedDecoder& d);
    };

    struct Match {
        Scheme scheme = Scheme::any;
        std::string host = "*";          // wildcard pattern
        std::optional<std::string> uri;  // prefix of the request URI; absent: any URI
        Method method = Method::any;

        // Whether a request sent to a target with or without TLS matches, by the very tests the engine applies:
        // the scheme; the method's exact name; the host pattern against the whole value of the first "host"
        // header (its port included), a request without one never matching; the URI prefix, case counting.
        bool matches(bool isTLS, std::string_view method, std::string_view uri, const HeaderList& headers) const;

        void encode(foundation::KeyedEncoder& e) const;
        static Match decode(const foundation::KeyedDecoder& d);
    };

    struct Request {
        enum class Action { forward, edit, respond, drop };
        static const std::array<Action, 4> allActions;

        // Decodes leniently: every key falls back to its default value.
        struct Edit {
            URIOption uriOption = URIOption::original;
            std::vector<Replace> uriReplaces;
            std::string uri;
            HeaderList headers;
            BodyOption bodyOption = BodyOption::original;
            std::vector<Replace> bodyReplaces;
            foundation::Data bodyData;

            static const Edit& defaultValue();
            void encode(foundation::KeyedEncoder& e) const;
            static Edit decode(const foundation::KeyedDecoder& d);
        };

        // The local response of the `respond` action; every key required.
        struct Response {
            std::int64_t status = 200;
            HeaderList headers;
            foundation::Data bodyData;

            static const Response& defaultValue();
            void encode(foundation::KeyedEncoder& e) const;
            static Response decode(const foundation::KeyedDecoder& d);
        };
    };

    struct Response {
        enum class Action { forward, edit, drop };
        static const std::array<Action, 3> allActions;

        // Decodes leniently: every key falls back to its default value.
        struct Edit {
            std::optional<std::int64_t> status;  // absent: keep the server's status
            HeaderList headers;
            BodyOption bodyOption = BodyOption::original;
            std::vector<Replace> bodyReplaces;
            foundation::Data bodyData;

            static const Edit& defaultValue();
            void encode(foundation::KeyedEncoder& e) const;
            static Edit decode(const foundation::KeyedDecoder& d);
        };
    };

    std::string title;
    bool isEnabled = false;
    Match match;
    std::optional<Flag> flag;
    Request::Action requestAction = Request::Action::forward;
    Response::Action responseAction = Response::Action::forward;
    Request::Edit requestEdit;
    Request::Response requestResponse;
    Response::Edit responseEdit;

    // A rule from the rule list's "Add Rule": any scheme, every host, any URI and method, disabled.
    static Rewrite newRule(std::string title);
    // A rule that matches one recorded exchange ("Add Match Rule"), titled with the target's host. Its host is
    // the exchange's Host header as sent, port and all, since that is what a rule's host is tested against;
    // without a Host header, the target's host.
    static Rewrite matching(std::string_view targetHost, bool isTLS, std::string uri, std::string_view method,
                            const HeaderList& headers);

    void encode(foundation::KeyedEncoder& e) const;
    static Rewrite decode(const foundation::KeyedDecoder& d);

    // The settings' list form: one binary property-list data item per rule. Rules that cannot be written and
    // items that do not decode are skipped; neither call fails.
    static foundation::Array encodeAll(const std::vector<Rewrite>& rewrites);
    static std::vector<Rewrite> decodeAll(const foundation::Array& items);
};

// The method of a request line: upper-cased, then GET, POST, PUT, PATCH, OPTIONS or DELETE; anything else `any`.
Rewrite::Method rewriteMethod(std::string_view requestMethod);

// Display texts (English source texts of the localization, except the fixed method names).
std::string_view title(Rewrite::Request::Action action);
std::string_view subtitle(Rewrite::Request::Action action);
std::string_view title(Rewrite::Response::Action action);
std::string_view subtitle(Rewrite::Response::Action action);
std::string_view title(Rewrite::URIOption option);
std::string_view title(Rewrite::BodyOption option);
std::string_view title(Rewrite::Scheme scheme);
std::string_view title(Rewrite::Method method);
// "http(s)://", "http://" or "https://", then the host as written, then the URI if any; nothing normalised.
std::string displayURL(const Rewrite::Match& match);

// Whether a rule's status can stand in a status line: 100 to 599. Stored rules may hold others.
constexpr bool isValidStatus(std::int64_t status) { return status >= 100 && status <= 599; }

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::Rewrite::Scheme> {
    using S = tarn::Rewrite::Scheme;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{S::any, std::string_view("any")},
        std::pair{S::http, std::string_view("http")},
        std::pair{S::https, std::string_view("https")},
    };
};

template <> struct foundation::EnumCases<tarn::Rewrite::Method> {
    using M = tarn::Rewrite::Method;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{M::any, std::string_view("any")},         std::pair{M::get, std::string_view("get")},
        std::pair{M::post, std::string_view("post")},       std::pair{M::put, std::string_view("put")},
        std::pair{M::patch, std::string_view("patch")},     std::pair{M::options, std::string_view("options")},
        std::pair{M::delete_, std::string_view("delete")},
    };
};

template <> struct foundation::EnumCases<tarn::Rewrite::URIOption> {
    using O = tarn::Rewrite::URIOption;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{O::original, std::string_view("original")},
        std::pair{O::custom, std::string_view("custom")},
        std::pair{O::replace, std::string_view("replace")},
    };
};

template <> struct foundation::EnumCases<tarn::Rewrite::BodyOption> {
    using O = tarn::Rewrite::BodyOption;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{O::original, std::string_view("original")},
        std::pair{O::custom, std::string_view("custom")},
        std::pair{O::replace, std::string_view("replace")},
    };
};

template <> struct foundation::EnumCases<tarn::Rewrite::Request::Action> {
    using A = tarn::Rewrite::Request::Action;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{A::forward, std::string_view("forward")},
        std::pair{A::edit, std::string_view("edit")},
        std::pair{A::respond, std::string_view("respond")},
        std::pair{A::drop, std::string_view("drop")},
    };
};

template <> struct foundation::EnumCases<tarn::Rewrite::Response::Action> {
    using A = tarn::Rewrite::Response::Action;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{A::forward, std::string_view("forward")},
        std::pair{A::edit, std::string_view("edit")},
        std::pair{A::drop, std::string_view("drop")},
    };
};
