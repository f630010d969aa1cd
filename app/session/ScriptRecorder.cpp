/*
 * Turns input callbacks and session calls into timed script lines, gathers them in one text buffer
 * and writes that buffer to the file once per frame. BeginInput sets the time that later lines
 * carry and registers the recorder as listener. The callbacks then append lines until EndInput,
 * and Frame adds the closing line and empties the buffer into the file. Finish detaches, writes
 * what remains and closes.
 */
#include "app/session/ScriptRecorder.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "app/session/Script.h"
#include "engine/input/InputState.h"

namespace app {

ScriptRecorder::~ScriptRecorder() {
    // The engine (and its input state) may be gone by now: a run that threw ends here.
    input_ = nullptr;
    Finish();
}

bool ScriptRecorder::Open(const std::string& path, std::string& error) {
    // Ends an earlier recording first, so its file gets its remaining lines and is closed before
    // the handle is replaced.
    Finish();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    pending_.reserve(4096);
    return true;
}

void ScriptRecorder::Header(const std::vector<std::string>& lines, int screenWidth, int screenHeight) {
    std::string text;
    for (const std::string& line : lines) text += "# " + line + "\n";
    // Goes straight to the file, bypassing the buffer, so it must run before the first Frame to
    // stand at the top.
    Write(text);
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
}

std::string ScriptRecorder::Number(double value) {
    char buffer[32];
    // The longest shortest-form double takes 24 characters, so 32 suffice; no terminator is
    // written, hence the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void ScriptRecorder::AppendNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    pending_.append(buffer, result.ptr);
}

void ScriptRecorder::AppendNumber(float value) {
    // Floats in their own shortest form: the script reads them back as floats.
    char buffer[32];
    // Widening to double first would turn 0.1f into 0.10000000149011612 instead of 0.1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    pending_.append(buffer, result.ptr);
}

void ScriptRecorder::BeginLine() {
    // Whatever line follows a move ends its claim to be the last line, so a later button cannot
    // cut it away.
    moveLine_ = std::string::npos;
    AppendNumber(now_);
    pending_.push_back(' ');
}

void ScriptRecorder::AppendName(const std::string& name) {
    // Quoted when a space or `#` would split it or start a comment; a lone `"`
    // (a key) is read as that name unquoted.
    const bool quote = name.find_first_of(" \t#") != std::string::npos || (name.size() > 1 && name.front() == '"');
    if (quote) pending_.push_back('"');
    pending_ += name;
    if (quote) pending_.push_back('"');
}

void ScriptRecorder::AppendPointer(glm::vec2 position) {
    pending_ += "pointer ";
    AppendNumber(position.x);
    pending_.push_back(' ');
    AppendNumber(position.y);
}

void ScriptRecorder::BeginInput(engine::InputState& input, double now) {
    EndInput();
    input_ = &input;
    now_ = now;
    input.SetListener(this);
}

void ScriptRecorder::EndInput() {
    // Detaches only while this recorder is still the listener; one registered since then stays in
    // place.
    if (input_ && input_->listener() == this) input_->SetListener(nullptr);
    input_ = nullptr;
}

void ScriptRecorder::Action(const ScriptAction& action) {
    BeginLine();
    pending_ += action.source;
    pending_.push_back('\n');
}

void ScriptRecorder::Screen(int width, int height) {
    // The size given to Header counts as known, so an unchanged first frame adds no line.
    if (width == screenWidth_ && height == screenHeight_) return;
    screenWidth_ = width;
    screenHeight_ = height;
    BeginLine();
    pending_ += "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

void ScriptRecorder::Frame(double seconds) {
    BeginLine();
    pending_ += "frame ";
    AppendNumber(seconds);
    pending_.push_back('\n');
    Write(pending_);
    pending_.clear();
    moveLine_ = std::string::npos;
}

void ScriptRecorder::Finish() {
    EndInput();
    if (!file_) return;
    Write(pending_);
    pending_.clear();
    std::fclose(file_);
    file_ = nullptr;
}

void ScriptRecorder::Write(const std::string& text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

void ScriptRecorder::OnAxis(engine::NameId name, float value) {
    BeginLine();
    pending_ += "axis ";
    AppendName(engine::NameText(name));
    pending_.push_back(' ');
    AppendNumber(value);
    pending_.push_back('\n');
}

void ScriptRecorder::OnButton(engine::NameId name, bool held) {
    BeginLine();
    pending_ += held ? "press " : "release ";
    AppendName(engine::NameText(name));
    pending_.push_back('\n');
}

void ScriptRecorder::OnKey(engine::NameId key, bool held) {
    BeginLine();
    pending_ += "key ";
    AppendName(engine::NameText(key));
    pending_ += held ? " down\n" : " up\n";
}

void ScriptRecorder::OnPointer(glm::vec2 position) {
    // Taken before the time is appended, so cutting back to it removes the whole line; stored last
    // because BeginLine resets the field.
    const size_t start = pending_.size();
    BeginLine();
    AppendPointer(position);
    pending_.push_back('\n');
    moveLine_ = start;
}

void ScriptRecorder::OnPointerButton(int button, bool held) {
    // A move just before to the same place is said by this line.
    const size_t move = moveLine_;
    // With "1.5 pointer 10 20" pending, a press there leaves just "1.5 pointer 10 20 down".
    if (move != std::string::npos) pending_.resize(move);
    BeginLine();
    // The callback brings no position, so it is read from the attached input, or is 0 0 when
    // detached.
    AppendPointer(input_ ? input_->pointer() : glm::vec2(0.0f));
    pending_ += held ? " down" : " up";
    // Buttons other than 1 and 2 get no suffix.
    pending_ += button == 1 ? " right\n" : button == 2 ? " middle\n" : "\n";
}

void ScriptRecorder::OnWheel(float delta) {
    BeginLine();
    pending_ += "wheel ";
    AppendNumber(delta);
    pending_.push_back('\n');
}

} // namespace app
