#pragma once
// Writes what a window's player did as a runner script (fps --record FILE), so
// that `fps --headless --script FILE` plays the same run again.
//
// Attached to the engine's input state while the window's events and the
// script's actions are applied before a frame, it writes every change there as a
// script line at the engine's real time: `axis`, `press`/`release`, `key`,
// `pointer` (a move, or a button with the position) and `wheel`; the script's own
// calls, taps, prints, loads and quit are written as they were given; a change of
// the screen's size is a `screen` line; and each frame ends with `frame SECONDS`,
// the real time it stepped. Numbers are written in the shortest form that reads
// back to the same bits, so the replay's clock and inputs are the recording's.
// Each frame's lines are written and flushed before the frame runs: a run that
// crashes leaves a script up to and including the frame that crashed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/InputListener.h"

namespace engine {
class InputState;
}

namespace app {

struct ScriptAction;

class ScriptRecorder final : public engine::InputListener {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder() override;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Creates (or truncates) the file at `path`, only there. False with `error` set.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Writes `lines` as the comment at the top (each prefixed with "# ") and the
    // screen size the replay starts with.
    void Header(const std::vector<std::string>& lines, int screenWidth, int screenHeight);

    // Captures the changes written into `input` until EndInput; `now` is the
    // engine's real time before the coming frame (the lines' time).
    void BeginInput(engine::InputState& input, double now);
    void EndInput();
    // A script action that is not input, as it runs.
    void Action(const ScriptAction& action);
    // The screen the coming frame sees; written when it changed.
    void Screen(int width, int height);
    // Writes the frame's lines and its step, and flushes the file.
    void Frame(double seconds);
    // Writes what is left (a quit after the last frame) and closes the file.
    void Finish();

    // The shortest text that reads back (std::from_chars) to exactly `value`.
    static std::string Number(double value);

    // engine::InputListener
    void OnAxis(engine::NameId name, float value) override;
    void OnButton(engine::NameId name, bool held) override;
    void OnKey(engine::NameId key, bool held) override;
    void OnPointer(glm::vec2 position) override;
    void OnPointerButton(int button, bool held) override;
    void OnWheel(float delta) override;

private:
    void BeginLine();
    void AppendName(const std::string& name);
    void AppendNumber(double value);
    void AppendNumber(float value);
    void AppendPointer(glm::vec2 position);
    void Write(const std::string& text);

    std::FILE* file_ = nullptr;
    engine::InputState* input_ = nullptr;
    std::string pending_;   // the coming frame's lines
    size_t moveLine_ = std::string::npos;  // where the last line starts when it only moved the pointer
    double now_ = 0.0;
    int screenWidth_ = 0, screenHeight_ = 0;
};

} // namespace app
