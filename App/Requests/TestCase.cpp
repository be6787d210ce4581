#include "App/Requests/TestCase.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void TestCase::ListOptions::encode(KeyedEncoder& e) const { e.encode("items", items); }

TestCase::ListOptions TestCase::ListOptions::decode(const KeyedDecoder& d) {
    return {d.decode<std::vector<std::string>>("items")};
}

void TestCase::NumbersOptions::encode(KeyedEncoder& e) const {
    e.encode("start", start);
    e.encode("end", end);
    e.encode("step", step);
    e.encode("minFractionDigits", minFractionDigits);
    e.encode("maxFractionDigits", maxFractionDigits);
}

TestCase::NumbersOptions TestCase::NumbersOptions::decode(const KeyedDecoder& d) {
    return {d.decode<double>("start"), d.decode<double>("end"), d.decode<double>("step"),
            d.decode<std::int64_t>("minFractionDigits"), d.decode<std::int64_t>("maxFractionDigits")};
}

void TestCase::DatesOptions::encode(KeyedEncoder& e) const {
    e.encode("start", start);
    e.encode("end", end);
    e.encode("step", step);
    e.encode("interval", interval);
    e.encode("format", format);
}

TestCase::DatesOptions TestCase::DatesOptions::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::Date>("start"), d.decode<foundation::Date>("end"), d.decode<std::int64_t>("step"),
            d.decode<Interval>("interval"), d.decode<std::string>("format")};
}

void TestCase::CharactersOptions::encode(KeyedEncoder& e) const {
    e.encode("characters", characters);
    e.encode("minLength", minLength);
    e.encode("maxLength", maxLength);
}

TestCase::CharactersOptions TestCase::CharactersOptions::decode(const KeyedDecoder& d) {
    return {d.decode<std::string>("characters"), d.decode<std::int64_t>("minLength"),
            d.decode<std::int64_t>("maxLength")};
}

void TestCase::FlipOptions::encode(KeyedEncoder& e) const { e.encode("kind", kind); }

TestCase::FlipOptions TestCase::FlipOptions::decode(const KeyedDecoder& d) { return {d.decode<Kind>("kind")}; }

void TestCase::FileOptions::encode(KeyedEncoder& e) const { e.encodeIfPresent("url", url); }

TestCase::FileOptions TestCase::FileOptions::decode(const KeyedDecoder& d) {
    return {d.decodeIfPresent<foundation::Value>("url")};
}

void TestCase::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("isEnabled", isEnabled);
    e.encode("item", item);
    e.encode("kind", kind);
    e.encodeIfPresent("transformUUID", transformUUID);
    e.encode("isTransformEnabled", isTransformEnabled);
    e.encode("listOptions", listOptions);
    e.encode("numbersOptions", numbersOptions);
    e.encode("datesOptions", datesOptions);
    e.encode("charactersOptions", charactersOptions);
    e.encode("flipOptions", flipOptions);
    e.encode("fileOptions", fileOptions);
}

TestCase TestCase::decode(const KeyedDecoder& d) {
    TestCase testCase;
    testCase.uuid = d.decode<foundation::UUID>("uuid");
    testCase.isEnabled = d.decode<bool>("isEnabled");
    testCase.item = d.decode<Item>("item");
    testCase.kind = d.decode<Kind>("kind");
    testCase.transformUUID = d.decodeIfPresent<foundation::UUID>("transformUUID");
    testCase.isTransformEnabled = d.decode<bool>("isTransformEnabled");
    testCase.listOptions = d.decode<ListOptions>("listOptions");
    testCase.numbersOptions = d.decode<NumbersOptions>("numbersOptions");
    testCase.datesOptions = d.decode<DatesOptions>("datesOptions");
    testCase.charactersOptions = d.decode<CharactersOptions>("charactersOptions");
    testCase.flipOptions = d.decode<FlipOptions>("flipOptions");
    testCase.fileOptions = d.decode<FileOptions>("fileOptions");
    return testCase;
}

}  // namespace tarn

namespace foundation {

Value Coding<tarn::TestCase::Item>::encode(const tarn::TestCase::Item& item) {
    if (item.placeholder) return encodeCase("placeholder", {*item.placeholder});
    return encodeCase("all");
}

tarn::TestCase::Item Coding<tarn::TestCase::Item>::decode(const Decoder& d) {
    static constexpr std::array<std::string_view, 2> names{"all", "placeholder"};
    const CaseDecoder found = decodeCase(d, names);
    if (found.name == "all") return tarn::TestCase::Item::all();
    return tarn::TestCase::Item::placeholderNumber(found.item<std::int64_t>(0));
}

}  // namespace foundation
