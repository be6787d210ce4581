#pragma once
// The edits a match-and-replace rule makes to a message, shared by RequestEditor and ResponseEditor:
// text replacements, header edits, the test whether a body may be held for replacement, the rewrite of
// a held body at its message's end, and the framing of a rule's custom body.
// Nothing a rule carries may put CR or LF on the wire: a header edit or a URI holding one is not applied.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "net/ByteBuffer.h"
#include "net/Messages.h"
#include "net/Pipeline.h"
#include "RecordingHost.h"
#include "wirepath/MessageHeads.h"
#include "wirepath/Rewrite.h"

namespace wirepath {

inline constexpr std::int64_t kReplaceMaxSize = 5000000;

struct EditLimits {
    std::int64_t bufferCapacity = 10000;         // initial capacity of a held body's buffer
    std::int64_t replaceMaxSize = kReplaceMaxSize;  // the largest body held for replacement
};

// The replacements in order; a regular expression that fails to compile or runs out of time changes nothing.
std::string applyReplaces(std::span<const Rewrite::Replace> replaces, std::string text);

// Each edit in order: an empty value removes every field of that name, any other value replaces them all
// with one field at the end. An edit whose name or value holds CR or LF is skipped.
void applyHeaderEdits(std::span<const Header> edits, HttpHeaders& headers);

// Whether a body with these headers may be held for replacement: no "content-encoding" field and a
// declared length, when there is a numeric one, of at most `maxSize`.
bool isReplaceableBody(const HttpHeaders& headers, std::int64_t maxSize = kReplaceMaxSize);

// The held body after the replacements (unchanged when it is not UTF-8 text). The head loses
// "transfer-encoding" and declares the result's length, "0" included.
ByteBuffer rewriteHeldBody(const ByteBuffer& body, std::span<const Rewrite::Replace> replaces, HttpHeaders& headers);

// A custom body replaces the message's: no content or transfer coding, its length declared.
void frameCustomBody(const foundation::Data& body, HttpHeaders& headers);
ByteBuffer customBodyBuffer(const foundation::Data& body);

// The value of the first "content-length" field read as a decimal integer with an optional sign;
// nothing when there is none or it is not such a number.
std::optional<std::int64_t> declaredContentLength(const HttpHeaders& headers);

bool hasLineBreak(std::string_view text);

// The head in the vocabulary of the rule tests, every field kept.
RequestHeadRecord ruleHead(const RequestHead& head);
ResponseHeadRecord ruleHead(const ResponseHead& head);

// The status a rule sets, as it goes on the wire: a status outside 100 to 599 is written as 500 and the
// rule is logged (`event` with the rule's host pattern, the detail on standard error).
int writableStatus(std::int64_t status, const RecordingHost& host, LogEvent event, const std::string& ruleHost);

// A request held or answered here whose client waits for "100 Continue" before it sends its body gets
// that answer from the proxy at once; its Expect field is taken out, so the origin sends no second one.
void answerExpectedContinue(ChannelHandlerContext& ctx, RequestHead& head);

}  // namespace wirepath
