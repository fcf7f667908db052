#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rr {

// One program per site directory. The first start holds a lock file in it and listens on a local
// socket; a later start finds the lock held, asks the holder to come to the front and ends
// without a page server or a window, so two programs never write the same table file.
class SingleInstance {
  public:
    // Takes `lock_file`. A lock left by a program that no longer runs is taken over. When a
    // running program holds it, asks that program (listening under `name`) to come to the front
    // and answers null. When the lock file cannot be made at all, the program runs unguarded.
    static std::unique_ptr<SingleInstance> claim(const std::filesystem::path& lock_file,
                                                 const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Calls `come_to_front` on the GUI thread for every later start. Call once the web view
    // exists, on its thread.
    void listen(std::function<void()> come_to_front);

    // Gives the lock up, just before the process ends; from any thread.
    void release();

  private:
    struct Impl;
    explicit SingleInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rr
