#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "page_calls/host_object.h"

namespace rr {

// The channel object behind a page's host object (kHostObject, page_contract.h): one slot that
// runs an operation by name.
// Arguments and answers cross as JSON text so that member order, null and numbers survive.
// It answers only while the page is on its home origin (`on_home_origin`); any other call is
// refused without running.
class HostBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList operations READ operations CONSTANT)

  public:
    HostBridge(HostObject host, std::function<bool()> on_home_origin, QObject* parent);

    QStringList operations() const;

    // Answers {"value": answer} or {"error": text}; never throws.
    Q_INVOKABLE QString invoke(const QString& operation, const QString& args_json) const;

  private:
    HostObject host_;
    std::function<bool()> on_home_origin_;
};

}  // namespace rr
