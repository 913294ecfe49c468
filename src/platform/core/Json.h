#pragma once
// A small streaming JSON writer for the state dump: objects, arrays, strings with escapes,
// and numbers (NaN and infinities are written as null, bytes that are not UTF-8 as U+FFFD,
// so the file always parses).

#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class JsonWriter {
public:
    explicit JsonWriter(bool pretty = true) : m_pretty(pretty) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(const std::string& s) { return value(std::string_view(s)); }
    JsonWriter& value(double d);
    JsonWriter& value(float f) { return value(static_cast<double>(f)); }
    JsonWriter& value(int i);
    JsonWriter& value(long long i);
    JsonWriter& value(unsigned long long i);
    JsonWriter& value(bool b);
    JsonWriter& null();

    const std::string& str() const { return m_out; }
    static std::string escape(std::string_view s);

private:
    void separate();
    void newline();
    std::string m_out;
    std::vector<bool> m_first;  // per open container: nothing written yet
    bool m_afterKey = false;
    bool m_pretty;
};

}  // namespace gloam
