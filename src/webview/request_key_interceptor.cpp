#include "webview/request_key_interceptor.h"

#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "page_server/request_key.h"
#include "webview/page_window.h"

namespace rr {

namespace {

class RequestKeyInterceptor final : public QWebEngineUrlRequestInterceptor {
  public:
    RequestKeyInterceptor(const QUrl& origin, const std::string& key, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent),
          origin_(origin),
          key_(QByteArray::fromStdString(key)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (same_origin(info.requestUrl(), origin_)) {
            info.setHttpHeader(QByteArray(kRequestKeyHeader), key_);
        }
    }

  private:
    const QUrl origin_;
    const QByteArray key_;
};

}  // namespace

void add_request_key(QWebEngineProfile* profile, const QUrl& origin, const std::string& key) {
    profile->setUrlRequestInterceptor(new RequestKeyInterceptor(origin, key, profile));
}

}  // namespace rr
