// Placeholder translation unit so the runner library always has a source.
namespace app { const char* Version() { return "0.1"; } }
