#include "webview/host_bridge.h"

#include <exception>

namespace rr {

namespace {

QString reply_text(const json& reply) {
    // Text from an operation that is not valid UTF-8 is replaced rather than failing the reply.
    return QString::fromStdString(reply.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace

HostBridge::HostBridge(HostObject host, std::function<bool()> on_home_origin, QObject* parent)
    : QObject(parent), host_(std::move(host)), on_home_origin_(std::move(on_home_origin)) {}

QStringList HostBridge::operations() const {
    QStringList names;
    for (const auto& name : host_.operations) names.append(QString::fromStdString(name));
    return names;
}

QString HostBridge::invoke(const QString& operation, const QString& args_json) const {
    if (!on_home_origin_()) {
        return reply_text(json::object({{"error", "the page is not on its own origin"}}));
    }
    json reply = json::object();
    try {
        const json args = parse_json_text(args_json.toStdString());
        reply["value"] = host_.call(operation.toStdString(), args);
    } catch (const std::exception& failure) {
        reply = json::object({{"error", failure.what()}});
    } catch (...) {
        reply = json::object({{"error", "unknown failure"}});
    }
    return reply_text(reply);
}

}  // namespace rr
