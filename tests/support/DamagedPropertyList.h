#pragma once
// A crafted 168-byte binary property list shaped like a project whose "history" key holds NUL and a byte above
// 127, with offsets into the header: it once stopped the process inside the property-list library.

#include <string>

#include "Platform/Foundation/Value.h"

namespace tarn::test {

inline foundation::Data damagedProjectPropertyList() {
    static const std::string hex =
        "62706c6973743030d60102030405060708090c0d0e5a61707056657273696f6e57656469746f727357686973b10000005872657"
        "772697465735a7465737447726f7570735f1010776562736f636b6574486973746f727953312e30a0d10a0b57656e7472696573"
        "d0a0a0d10f10586368616e6e656c73d0081520283039441d000000000000006d760000000000000101000000000000001100000"
        "000000000000000000000000077";
    foundation::Data bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace tarn::test
