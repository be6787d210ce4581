#pragma once
// A match-and-replace rule: which requests it applies to, what happens to a matched request and what
// happens to its response. The interception pipeline reads the fields; the records carry their coding, the
// match test and the text replacement the editors share.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "wirepath/MessageHeads.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

struct Rewrite {
    enum class Scheme { any, http, https };
    enum class Method { any, get, post, put, patch, options, delete_ };
    enum class URIOption { original, replace, custom };
    enum class BodyOption { original, replace, custom };

    // One replacement: literal, case-sensitive text, or, when `match` is at least two characters long and
    // begins and ends with "/", the regular expression between the slashes with `value` as its template.
    struct Replace {
        std::string match{};
        std::string value{};

        void encode(foundation::KeyedEncoder& e) const;
        static Replace decode(const foundation::KeyedDecoder& d);
    };

    struct Match {
        Scheme scheme = Scheme::any;
        std::string host{};                // wildcard pattern for the value of the first "host" header
        std::optional<std::string> uri{};  // case-sensitive prefix of the request URI; empty: any URI
        Method method = Method::any;

        // Scheme, method, host and URI in that order; a request without a "host" header never matches.
        bool matches(bool isSSL, const RequestHeadRecord& head) const;

        void encode(foundation::KeyedEncoder& e) const;
        static Match decode(const foundation::KeyedDecoder& d);
    };

    struct Request {
        enum class Action { forward, edit, respond, drop };

        struct Edit {
            URIOption uriOption = URIOption::original;
            std::vector<Replace> uriReplaces{};
            std::string uri{};
            std::vector<Header> headers{};  // an empty value removes every header of that name
            BodyOption bodyOption = BodyOption::original;
            std::vector<Replace> bodyReplaces{};
            foundation::Data bodyData{};

            void encode(foundation::KeyedEncoder& e) const;
            static Edit decode(const foundation::KeyedDecoder& d);
        };

        // The response the engine sends itself for `respond`.
        struct Response {
            std::int64_t status = 200;
            std::vector<Header> headers{};
            foundation::Data bodyData{};

            void encode(foundation::KeyedEncoder& e) const;
            static Response decode(const foundation::KeyedDecoder& d);
        };
    };

    struct Response {
        enum class Action { forward, edit, drop };

        struct Edit {
            std::optional<std::int64_t> status{};
            std::vector<Header> headers{};
            BodyOption bodyOption = BodyOption::original;
            std::vector<Replace> bodyReplaces{};
            foundation::Data bodyData{};

            void encode(foundation::KeyedEncoder& e) const;
            static Edit decode(const foundation::KeyedDecoder& d);
        };
    };

    std::string title{};
    bool isEnabled = false;
    Match match{};
    Request::Action requestAction = Request::Action::forward;
    Response::Action responseAction = Response::Action::forward;
    Request::Edit requestEdit{};
    Request::Response requestResponse{};
    Response::Edit responseEdit{};

    void encode(foundation::KeyedEncoder& e) const;
    static Rewrite decode(const foundation::KeyedDecoder& d);
};

// The upper-case method a `Rewrite::Method` case stands for; empty for `any`.
std::string_view methodName(Rewrite::Method method);

// The first enabled rule whose match holds, or null.
const Rewrite* firstMatchingRewrite(std::span<const Rewrite> rewrites, bool isSSL, const RequestHeadRecord& head);

// The replacements applied in order, each to the text the ones before it left. A regular expression that
// does not compile, or runs past its time limit, leaves the text as it was.
std::string applyingReplaces(std::string text, std::span<const Rewrite::Replace> replaces);

}  // namespace wirepath

namespace foundation {

template <> struct EnumCases<wirepath::Rewrite::Scheme> {
    using E = wirepath::Rewrite::Scheme;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::any, std::string_view("any")},
                                      std::pair{E::http, std::string_view("http")},
                                      std::pair{E::https, std::string_view("https")}};
};

template <> struct EnumCases<wirepath::Rewrite::Method> {
    using E = wirepath::Rewrite::Method;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::any, std::string_view("any")},
                                      std::pair{E::get, std::string_view("get")},
                                      std::pair{E::post, std::string_view("post")},
                                      std::pair{E::put, std::string_view("put")},
                                      std::pair{E::patch, std::string_view("patch")},
                                      std::pair{E::options, std::string_view("options")},
                                      std::pair{E::delete_, std::string_view("delete")}};
};

template <> struct EnumCases<wirepath::Rewrite::URIOption> {
    using E = wirepath::Rewrite::URIOption;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::original, std::string_view("original")},
                                      std::pair{E::replace, std::string_view("replace")},
                                      std::pair{E::custom, std::string_view("custom")}};
};

template <> struct EnumCases<wirepath::Rewrite::BodyOption> {
    using E = wirepath::Rewrite::BodyOption;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::original, std::string_view("original")},
                                      std::pair{E::replace, std::string_view("replace")},
                                      std::pair{E::custom, std::string_view("custom")}};
};

template <> struct EnumCases<wirepath::Rewrite::Request::Action> {
    using E = wirepath::Rewrite::Request::Action;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::forward, std::string_view("forward")},
                                      std::pair{E::edit, std::string_view("edit")},
                                      std::pair{E::respond, std::string_view("respond")},
                                      std::pair{E::drop, std::string_view("drop")}};
};

template <> struct EnumCases<wirepath::Rewrite::Response::Action> {
    using E = wirepath::Rewrite::Response::Action;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{std::pair{E::forward, std::string_view("forward")},
                                      std::pair{E::edit, std::string_view("edit")},
                                      std::pair{E::drop, std::string_view("drop")}};
};

}  // namespace foundation
