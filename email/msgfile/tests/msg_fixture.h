// Writes small Outlook message files for tests with libgsf's compound-file writer: string
// properties in 8-bit or Unicode form, HTML as binary, the creation time and code page as fixed
// entries, attachments with long, short or no names, or an embedded message in their place.
#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace msgtest {

struct FixtureAttachment {
    std::string longName, shortName;  // empty: not written
    std::string data;
    bool embeddedMessage = false;  // the data property is a storage
};

struct MsgFixture {
    bool unicode = true;
    std::map<std::uint16_t, std::string> strings;  // property id -> UTF-8 (unicode) or raw bytes
    std::optional<std::string> html;                // written as binary
    std::optional<std::uint64_t> creationFileTime;  // 100 ns since 1601 UTC
    std::optional<std::uint32_t> codePage;
    std::vector<FixtureAttachment> attachments;
};

inline void put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void entry(std::string& out, std::uint32_t tag, std::uint64_t value)
{
    put32(out, tag);
    put32(out, 6);
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

inline void stream(GsfOutfile* storage, const std::string& name, const std::string& bytes)
{
    GsfOutput* out = gsf_outfile_new_child(storage, name.c_str(), FALSE);
    gsf_output_write(out, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(out);
    g_object_unref(out);
}

inline std::string substg(std::uint16_t id, std::uint16_t type)
{
    char name[32];
    std::snprintf(name, sizeof name, "__substg1.0_%04X%04X", unsigned(id), unsigned(type));
    return name;
}

inline std::string utf16(const std::string& utf8)
{
    glong units = 0;
    gunichar2* text = g_utf8_to_utf16(utf8.c_str(), static_cast<glong>(utf8.size()), nullptr, &units, nullptr);
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(units) * 2);
    g_free(text);
    return out;
}

// Writes a string property and its variable-size entry.
inline void stringProperty(GsfOutfile* storage, std::string& entries, bool unicode, std::uint16_t id,
                           const std::string& value)
{
    const std::uint16_t type = unicode ? 0x001F : 0x001E;
    const std::string bytes = unicode ? utf16(value) + std::string(2, '\0') : value + std::string(1, '\0');
    stream(storage, substg(id, type), bytes);
    entry(entries, (std::uint32_t(id) << 16) | type, bytes.size());
}

inline bool WriteMsgFixture(const std::string& path, const MsgFixture& fixture)
{
    GError* error = nullptr;
    GsfOutput* file = GSF_OUTPUT(gsf_output_stdio_new(path.c_str(), &error));
    if (!file) {
        g_clear_error(&error);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(file);
    std::string entries;
    for (const auto& [id, value] : fixture.strings)
        stringProperty(root, entries, fixture.unicode, id, value);
    if (fixture.html) {
        stream(root, substg(0x1013, 0x0102), *fixture.html);
        entry(entries, 0x10130102, fixture.html->size());
    }
    if (fixture.creationFileTime)
        entry(entries, 0x30070040, *fixture.creationFileTime);
    if (fixture.codePage)
        entry(entries, 0x3FFD0003, *fixture.codePage);
    for (std::size_t i = 0; i < fixture.attachments.size(); ++i) {
        const FixtureAttachment& attachment = fixture.attachments[i];
        char name[40];
        std::snprintf(name, sizeof name, "__attach_version1.0_#%08X", unsigned(i));
        GsfOutfile* storage = GSF_OUTFILE(gsf_outfile_new_child(root, name, TRUE));
        std::string own(8, '\0');
        entry(own, 0x0E210003, i);
        entry(own, 0x37050003, attachment.embeddedMessage ? 5 : 1);
        if (!attachment.longName.empty())
            stringProperty(storage, own, fixture.unicode, 0x3707, attachment.longName);
        if (!attachment.shortName.empty())
            stringProperty(storage, own, fixture.unicode, 0x3704, attachment.shortName);
        if (attachment.embeddedMessage) {
            GsfOutfile* inner = GSF_OUTFILE(gsf_outfile_new_child(storage, substg(0x3701, 0x000D).c_str(), TRUE));
            stream(inner, "__properties_version1.0", std::string(24, '\0'));
            gsf_output_close(GSF_OUTPUT(inner));
            g_object_unref(inner);
        } else {
            stream(storage, substg(0x3701, 0x0102), attachment.data);
            entry(own, 0x37010102, attachment.data.size());
        }
        stream(storage, "__properties_version1.0", own);
        gsf_output_close(GSF_OUTPUT(storage));
        g_object_unref(storage);
    }
    std::string header(8, '\0');
    put32(header, 0);
    put32(header, static_cast<std::uint32_t>(fixture.attachments.size()));
    put32(header, 0);
    put32(header, static_cast<std::uint32_t>(fixture.attachments.size()));
    header.append(8, '\0');
    stream(root, "__properties_version1.0", header + entries);
    GsfOutfile* names = GSF_OUTFILE(gsf_outfile_new_child(root, "__nameid_version1.0", TRUE));
    gsf_output_close(GSF_OUTPUT(names));
    g_object_unref(names);
    const bool closed = gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    g_object_unref(file);
    return closed;
}

}  // namespace msgtest
