#pragma once

// The app's form of the engine's records that every exchange carries, copied field by field.

#include "App/Model/HTTP.h"
#include "wirepath/Transaction.h"

namespace tarn {

HTTP::Target appRecord(const wirepath::Target& target);
HTTP::Metrics appRecord(const wirepath::Transaction::Metrics& metrics);

}  // namespace tarn
