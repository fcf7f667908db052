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
    enum class Outcome {
        taken,              // this program holds the site (or runs unguarded: no lock can be made)
        handed_over,        // a running program holds it and was asked to come to the front
        holder_silent,      // a running program holds it but does not answer
        folder_in_the_way,  // a folder that is not empty stands where the lock file goes
    };
    struct Claim {
        Outcome outcome;
        std::unique_ptr<SingleInstance> instance;  // set when taken
    };

    // Takes `lock_file`, making its folder first where it does not exist yet. A lock that no
    // running program holds is taken over, whether its holder ended or the file cannot be read (cut
    // short by a power cut: empty or garbage); so is an empty folder in its place. When a running
    // program holds it, asks that program (listening under `name`) to come to the front. When the
    // lock file cannot be made at all, the program runs unguarded.
    static Claim claim(const std::filesystem::path& lock_file, const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Calls `come_to_front` on the GUI thread for every later start; a failure of it is ignored.
    // Call once the web view exists, on its thread.
    void listen(std::function<void()> come_to_front);

    // Gives the lock up, just before the process ends; from any thread.
    void release();

  private:
    struct Impl;
    explicit SingleInstance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rr
