#include "Platform/Network/DnsMessage.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace network::dns {

namespace {
constexpr std::uint16_t kClassIN = 1;
constexpr std::uint16_t kUnicastResponse = 0x8000;
constexpr std::size_t kMaxNameLength = 255;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v >> 16));
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}
void putName(std::vector<std::uint8_t>& out, const Name& name) {
    for (const auto& label : name) {
        const auto size = std::min<std::size_t>(label.size(), 63);
        out.push_back(static_cast<std::uint8_t>(size));
        out.insert(out.end(), label.begin(), label.begin() + static_cast<std::ptrdiff_t>(size));
    }
    out.push_back(0);
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool read16(std::uint16_t& v) {
        if (offset_ + 2 > bytes_.size()) return false;
        v = static_cast<std::uint16_t>(bytes_[offset_] << 8 | bytes_[offset_ + 1]);
        offset_ += 2;
        return true;
    }
    bool read32(std::uint32_t& v) {
        std::uint16_t high = 0, low = 0;
        if (!read16(high) || !read16(low)) return false;
        v = static_cast<std::uint32_t>(high) << 16 | low;
        return true;
    }
    // Follows compression pointers, each of which must point before the name that uses it.
    bool readName(Name& name) { return readNameAt(offset_, name, true); }
    bool skip(std::size_t n) {
        if (offset_ + n > bytes_.size()) return false;
        offset_ += n;
        return true;
    }
    std::size_t offset() const { return offset_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    bool readNameAt(std::size_t& at, Name& name, bool advance) {
        std::size_t pos = at;
        std::size_t total = 0;
        std::size_t limit = pos;  // a pointer must go strictly below this
        bool jumped = false;
        name.clear();
        for (;;) {
            if (pos >= bytes_.size()) return false;
            const std::uint8_t length = bytes_[pos];
            if ((length & 0xC0) == 0xC0) {
                if (pos + 1 >= bytes_.size()) return false;
                const std::size_t target = static_cast<std::size_t>(length & 0x3F) << 8 | bytes_[pos + 1];
                if (!jumped && advance) at = pos + 2;
                if (target >= limit) return false;
                limit = target;
                pos = target;
                jumped = true;
                continue;
            }
            if (length & 0xC0) return false;
            if (length == 0) {
                if (!jumped && advance) at = pos + 1;
                return true;
            }
            if (pos + 1 + length > bytes_.size()) return false;
            total += length + 1;
            if (total > kMaxNameLength) return false;
            name.emplace_back(reinterpret_cast<const char*>(&bytes_[pos + 1]), length);
            pos += 1 + length;
        }
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};
}  // namespace

Name nameFromText(const std::string& text) {
    Name name;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto dot = text.find('.', start);
        const auto end = dot == std::string::npos ? text.size() : dot;
        if (end > start) name.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return name;
}

bool sameName(const Name& a, const Name& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const std::string& x, const std::string& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
            return std::tolower(static_cast<unsigned char>(c)) == std::tolower(static_cast<unsigned char>(d));
        });
    });
}

std::vector<std::uint8_t> makeQuery(const Name& name, RecordType type) {
    std::vector<std::uint8_t> out;
    put16(out, 0);  // id
    put16(out, 0);  // flags: standard query
    put16(out, 1);  // questions
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    putName(out, name);
    put16(out, static_cast<std::uint16_t>(type));
    put16(out, kClassIN | kUnicastResponse);
    return out;
}

std::vector<std::uint8_t> makeResponse(const std::vector<Record>& records) {
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 0x8400);  // response, authoritative
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(records.size()));
    put16(out, 0);
    put16(out, 0);
    for (const auto& r : records) {
        putName(out, r.name);
        put16(out, r.type);
        put16(out, kClassIN);
        put32(out, r.ttl);
        std::vector<std::uint8_t> data;
        switch (static_cast<RecordType>(r.type)) {
            case RecordType::ptr: putName(data, r.target); break;
            case RecordType::srv:
                put16(data, 0);
                put16(data, 0);
                put16(data, r.port);
                putName(data, r.target);
                break;
            case RecordType::a: {
                std::uint8_t a[4] = {};
                inet_pton(AF_INET, r.address.c_str(), a);
                data.assign(a, a + 4);
                break;
            }
            case RecordType::aaaa: {
                std::uint8_t a[16] = {};
                inet_pton(AF_INET6, r.address.c_str(), a);
                data.assign(a, a + 16);
                break;
            }
        }
        put16(out, static_cast<std::uint16_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::optional<std::vector<Record>> parseResponse(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    std::uint16_t id = 0, flags = 0, questions = 0, answers = 0, authority = 0, additional = 0;
    if (!reader.read16(id) || !reader.read16(flags) || !reader.read16(questions) || !reader.read16(answers) ||
        !reader.read16(authority) || !reader.read16(additional))
        return std::nullopt;
    if (!(flags & 0x8000)) return std::nullopt;  // a query, not a response
    for (std::uint16_t i = 0; i < questions; ++i) {
        Name ignored;
        if (!reader.readName(ignored) || !reader.skip(4)) return std::nullopt;
    }
    std::vector<Record> records;
    const std::size_t count = std::size_t{answers} + authority + additional;
    for (std::size_t i = 0; i < count; ++i) {
        Record r;
        std::uint16_t cls = 0, length = 0;
        if (!reader.readName(r.name) || !reader.read16(r.type) || !reader.read16(cls) || !reader.read32(r.ttl) ||
            !reader.read16(length))
            return std::nullopt;
        std::size_t start = reader.offset();
        if (start + length > bytes.size()) return std::nullopt;
        switch (static_cast<RecordType>(r.type)) {
            case RecordType::ptr:
                if (!reader.readNameAt(start, r.target, false)) return std::nullopt;
                break;
            case RecordType::srv: {
                if (length < 7) return std::nullopt;
                r.port = static_cast<std::uint16_t>(bytes[start + 4] << 8 | bytes[start + 5]);
                std::size_t targetAt = start + 6;
                if (!reader.readNameAt(targetAt, r.target, false)) return std::nullopt;
                break;
            }
            case RecordType::a:
            case RecordType::aaaa: {
                const bool v4 = static_cast<RecordType>(r.type) == RecordType::a;
                if (length != (v4 ? 4 : 16)) return std::nullopt;
                char text[INET6_ADDRSTRLEN] = {};
                inet_ntop(v4 ? AF_INET : AF_INET6, &bytes[start], text, sizeof text);
                r.address = text;
                break;
            }
            default: break;
        }
        if (!reader.skip(length)) return std::nullopt;
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace network::dns
