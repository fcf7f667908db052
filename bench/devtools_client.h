#pragma once

#include <string>

// Just enough of the DevTools protocol to evaluate an expression in a page: one WebSocket
// connection to the page's debugger URL, text frames only.
class DevToolsPage {
  public:
    // Connects to the first page whose URL ends with `url_suffix` on the DevTools port; throws
    // when there is none yet.
    DevToolsPage(int debug_port, const std::string& url_suffix);
    ~DevToolsPage();
    DevToolsPage(const DevToolsPage&) = delete;
    DevToolsPage& operator=(const DevToolsPage&) = delete;

    // Evaluates the expression and answers whether its value is the boolean true.
    bool is_true(const std::string& expression);

  private:
    void send_text(const std::string& text);
    std::string receive_text();

    int socket_ = -1;
    int next_id_ = 1;
};
