#include "App/Model/RowColumn.h"

namespace tarn {

const intl::DateFormatter& historyDateFormatter() {
    static const intl::DateFormatter formatter = intl::DateFormatter::localized("HH:mm:ss d MMM yyyy");
    return formatter;
}

colors::SystemColor statusColor(std::int64_t status) {
    if (status < 100) return colors::label;
    if (status < 200) return colors::systemGray;
    if (status < 300) return colors::systemGreen;
    if (status < 400) return colors::systemYellow;
    if (status < 500) return colors::systemOrange;
    return colors::systemRed;
}

}  // namespace tarn
