#include "launcher/launcher_html.h"

#include <stdexcept>

#include "storage/json_text.h"
#include "storage/safe_file.h"
#include "storage/utf8_path.h"

namespace rr {

namespace {

// The document with LF line ends.
constexpr const char* kDocument = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no">
<style>
  :root {
    --bezel-1: #2b2d33;
    --bezel-2: #16171b;
    --key-fg: #e7e8ea;
    --accent: #ff8a1f;
    --led-off: #3a1414;
    --led-on: #22e06a;
    --led-glow: rgba(34, 224, 106, 0.75);
  }
  html, body {
    margin: 0;
    padding: 0;
    width: 100%;
    height: 100%;
    background: #16171b;
    overflow: hidden;
    user-select: none;
    -webkit-user-select: none;
    font-family: -apple-system, "Segoe UI", Tahoma, sans-serif;
    touch-action: manipulation;
  }
  .remote {
    box-sizing: border-box;
    width: 100%;
    height: 100%;
    padding: 14px 10px 12px;
    background:
      linear-gradient(180deg, rgba(255, 255, 255, 0.05) 0%, rgba(255, 255, 255, 0) 30%),
      linear-gradient(160deg, var(--bezel-1), var(--bezel-2) 85%);
    display: flex;
    flex-direction: column;
    align-items: center;
    justify-content: center;
  }
  .controls {
    display: flex;
    flex-direction: column;
    align-items: center;
    gap: 14px;
    width: 100%;
  }
  .channel {
    display: flex;
    flex-direction: column;
    align-items: center;
    gap: 6px;
  }
  .led {
    width: 6px;
    height: 6px;
    border-radius: 50%;
    background: var(--led-off);
    box-shadow: inset 0 0 2px rgba(0, 0, 0, 0.6);
    transition: background 0.25s, box-shadow 0.25s;
  }
  .led.on {
    background: var(--led-on);
    box-shadow: 0 0 5px 1px var(--led-glow);
  }
  .row {
    display: flex;
    gap: 8px;
  }
  .key {
    width: 34px;
    height: 34px;
    padding: 0;
    border: none;
    border-radius: 50%;
    display: flex;
    align-items: center;
    justify-content: center;
    font-family: inherit;
    font-size: 15px;
    line-height: 1;
    cursor: pointer;
    color: var(--key-fg);
    background: linear-gradient(160deg, #4a4d56, #2c2e34 90%);
    box-shadow: 0 2px 5px rgba(0, 0, 0, 0.45), inset 0 1px 0 rgba(255, 255, 255, 0.1), inset 0 -2px 3px rgba(0, 0, 0, 0.35);
    transition: transform 0.12s, box-shadow 0.12s, background 0.15s, color 0.15s;
  }
  .key:hover {
    background: linear-gradient(160deg, #53565f, #32343b 90%);
  }
  .key:active {
    transform: translateY(1px) scale(0.94);
  }
  .key:disabled {
    opacity: 0.25;
    cursor: default;
    pointer-events: none;
  }
  .key.active,
  .key.active:hover {
    color: #1a0e00;
    background: linear-gradient(160deg, #ffb35c, var(--accent) 85%);
    box-shadow: 0 0 10px 1px rgba(255, 138, 31, 0.55), inset 0 1px 0 rgba(255, 255, 255, 0.35), inset 0 -2px 3px rgba(0, 0, 0, 0.25);
  }
</style>
</head>
<body>
<div id="remote" class="remote">
  <div id="controls" class="controls">
    <div id="channel-0" class="channel">
      <span id="led-0" class="led"></span>
      <div class="row">
        <button class="key app-btn" data-file="edittranslate" data-screen="0" title="Translation">T</button>
        <button class="key app-btn" data-file="monitor" data-screen="0" title="Roulette">R</button>
        <button class="key app-btn" data-file="user" data-screen="0" title="Admin">A</button>
      </div>
    </div>
    <div id="channel-1" class="channel">
      <span id="led-1" class="led"></span>
      <div class="row">
        <button class="key app-btn" data-file="edittranslate" data-screen="1" title="Translation">T</button>
        <button class="key app-btn" data-file="user" data-screen="1" title="Admin">A</button>
        <button class="key app-btn" data-file="monitor" data-screen="1" title="Roulette">R</button>
      </div>
    </div>
  </div>
</div>
<script>
(function () {
  'use strict';

  function keys() {
    return Array.prototype.slice.call(document.querySelectorAll('.app-btn'));
  }

  // Called by the host when a page window has closed: its key goes dark.
  window.__resetButton = function (file, screen) {
    keys().forEach(function (key) {
      if (key.getAttribute('data-file') === file &&
          key.getAttribute('data-screen') === String(screen)) {
        key.classList.remove('active');
      }
    });
  };

  function ignore() {}

  function bindKeys() {
    keys().forEach(function (key) {
      key.addEventListener('click', function () {
        var file = key.getAttribute('data-file');
        var screen = parseInt(key.getAttribute('data-screen'), 10);
        window.host.toggle_window(file, screen).then(function (answer) {
          if (answer === 'opened') {
            key.classList.add('active');
          } else if (answer === 'closed') {
            key.classList.remove('active');
          }
        }, ignore);
      });
    });
  }

  function applyScreenCount(count) {
    [0, 1].forEach(function (screen) {
      var connected = screen < count;
      document.getElementById('led-' + screen).classList.toggle('on', connected);
      document.querySelectorAll('#channel-' + screen + ' .app-btn').forEach(function (key) {
        key.disabled = !connected;
      });
    });
  }

  function init() {
    bindKeys();
    window.host.get_screen_count().then(applyScreenCount, ignore);
  }

  if (window.host) {
    init();
  } else {
    window.addEventListener('hostready', init, {once: true});
  }
})();
</script>
</body>
</html>)HTML";

}  // namespace

std::string launcher_html_document(const std::string& line_end) {
    std::string document;
    for (const char* c = kDocument; *c; ++c) {
        if (*c == '\n') {
            document += line_end;
        } else {
            document += *c;
        }
    }
    return document;
}

std::filesystem::path create_launcher_html(const std::filesystem::path& site_dir) {
    std::filesystem::create_directories(site_dir);
    const std::filesystem::path file = site_dir / "launcher.html";
    if (const auto failure = write_whole_file_atomically(file, launcher_html_document(kLineEnd))) {
        throw std::runtime_error("cannot write " + utf8_from_path(file) + ": " + *failure);
    }
    return file;
}

}  // namespace rr
