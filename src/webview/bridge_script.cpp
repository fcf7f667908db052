#include "webview/bridge_script.h"

#include <QFile>
#include <stdexcept>

#include "page_calls/page_contract.h"

namespace rr {

namespace {

constexpr const char* kShim = R"JS(
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.%1;
    var host = {};
    bridge.operations.forEach(function (name) {
      host[name] = function () {
        var args = JSON.stringify(Array.prototype.slice.call(arguments));
        return new Promise(function (resolve, reject) {
          bridge.invoke(name, args, function (replyText) {
            var reply = JSON.parse(replyText);
            if (Object.prototype.hasOwnProperty.call(reply, 'error')) {
              reject(new Error(reply.error));
            } else {
              resolve(reply.value);
            }
          });
        });
      };
    });
    Object.defineProperty(window, '%2', {value: Object.freeze(host), enumerable: true});
    window.dispatchEvent(new Event('%3'));
  });
)JS";

}  // namespace

QString bridge_script() {
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) throw std::runtime_error("web channel script missing");
    return QStringLiteral("(function () {\n") + QString::fromUtf8(library.readAll()) +
           QString::fromUtf8(kShim).arg(QLatin1String(kHostChannelName), QLatin1String(kHostObject),
                                        QLatin1String(kHostReadyEvent)) +
           QStringLiteral("})();\n");
}

}  // namespace rr
