#include "App/Requests/TestReport.h"

namespace tarn {

TesterOptions TesterOptions::read(const Settings& settings) {
    return {
        .testSetCookies = settings.testSetCookies(),
        .testUpdateCookieJar = settings.testUpdateCookieJar(),
        .testVerifyCertificate = settings.testVerifyCertificate(),
        .testConnectionTimeoutEnabled = settings.testConnectionTimeoutEnabled(),
        .testConnectionTimeout = settings.testConnectionTimeout(),
        .testConnectionReuse = settings.testConnectionReuse(),
        .testWorkerCount = settings.testWorkerCount(),
        .testThrottleEnabled = settings.testThrottleEnabled(),
        .testThrottleInterval = settings.testThrottleInterval(),
    };
}

}  // namespace tarn
