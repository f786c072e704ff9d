#include "platform/Utf8.h"

namespace Platform {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;
}

std::string wideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char32_t c = static_cast<char32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = REPLACEMENT;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring utf8ToWide(const std::string& text)
{
    return utf8ToWide(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::wstring utf8ToWide(const unsigned char* bytes, size_t size, size_t* broken)
{
    // Never more characters than bytes: the text is written through a pointer into a string
    // of that size and cut to length at the end, which keeps large files fast.
    size_t brokenCount = 0;
    std::wstring out(size, L'\0');
    wchar_t* dst = out.data();
    size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i++];
        if (lead < 0x80) {
            *dst++ = static_cast<wchar_t>(lead);
            continue;
        }
        // The number of continuation bytes, and the range the first of them must lie in
        // (narrower after some leads, which rules out overlong forms, surrogates and values
        // beyond U+10FFFF).
        int follow = 0;
        char32_t c = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            c = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            c = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            *dst++ = static_cast<wchar_t>(REPLACEMENT);
            ++brokenCount;
            continue;
        }
        // A bad continuation byte ends the sequence without being consumed, so it starts
        // the next one: every broken sequence gives exactly one U+FFFD.
        bool complete = true;
        for (int k = 0; k < follow; ++k) {
            if (i >= size || bytes[i] < low || bytes[i] > high) {
                complete = false;
                break;
            }
            c = (c << 6) | (bytes[i] & 0x3F);
            ++i;
            low = 0x80;
            high = 0xBF;
        }
        *dst++ = static_cast<wchar_t>(complete ? c : REPLACEMENT);
        if (!complete)
            ++brokenCount;
    }
    out.resize(size_t(dst - out.data()));
    if (broken)
        *broken = brokenCount;
    return out;
}

std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    for (wchar_t wc : utf8ToWide(text)) {
        const char32_t c = static_cast<char32_t>(wc);
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace Platform
