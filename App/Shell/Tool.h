#pragma once
// The app's tools: the HTTP history is `history`, the WebSocket history `websocket`.

namespace tarn {

enum class Tool { history, websocket, intercept, transform, diff, test, editor };

}  // namespace tarn
