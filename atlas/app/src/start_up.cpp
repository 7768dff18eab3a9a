// Start-up steps without windows: path settings, layout file, application names, save folder.
#include "atlas/start_up.h"

#include "globeview/globe_project.h"

#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/path_mapper.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/winerror.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const char kSaveKey[] = "SOFTWARE\\Marlowby Software\\Farwander";

// A string parameter's value, or null when the parameter is missing or not a string.
const std::string* StringParam(const PGObject& block, const char* name)
{
    const PGParam* param = FindPGParam(block, name);
    if (!param || param->type != PGParam::String)
        return nullptr;
    return &param->strValue;
}

// The two names become folders under the per-user data folder: a layout file cannot lead the save
// folder out of it, so only a name's last path element counts, and none ("..", "a/") keeps the
// name before it.
void TakeFolderName(const std::string& value, std::string& name)
{
    std::string last = LastPathElement(value);
    if (!last.empty())
        name = ansi::ToUpper(last);
}

} // namespace

void ReadPathSettings(DataPaths& paths, const std::string& iniName)
{
    char folder[256] = {};
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    if (length >= sizeof folder)
        folder[0] = 0;
    std::string ini = std::string(folder) + "\\" + iniName;

    char buffer[255];
    GetPrivateProfileStringA("PATH", "CDPATH", "D:\\", buffer, sizeof buffer, ini.c_str());
    paths.CdPath = buffer;
    GetPrivateProfileStringA("PATH", "HDPATH", "C:\\Program Files\\Oklamo Software\\", buffer, sizeof buffer,
                             ini.c_str());
    paths.HdPath = buffer;

    paths.UrlPath.clear();
    for (char c : paths.HdPath) {
        if (c == ' ')
            paths.UrlPath += "%20";
        else
            paths.UrlPath += c;
    }
    paths.CdPath = ansi::ToUpper(paths.CdPath);
    paths.HdPath = ansi::ToUpper(paths.HdPath);
    paths.UrlPath = ansi::ToUpper(paths.UrlPath);
}

bool LoadLayoutFile(const DataPaths& paths, const std::string& name, std::vector<PGObject>& tree, std::string& message)
{
    std::string resolved = paths.ResolvePath(name);
    std::optional<std::vector<uint8_t>> bytes;
    if (!resolved.empty() && !files::IsDirectory(resolved))
        bytes = files::ReadAll(resolved);
    if (!bytes || bytes->empty()) {
        message = "Layout file \"" + name + "\" not found";
        return false;
    }
    std::string text(bytes->begin(), bytes->end());
    try {
        // The file is read as a NUL-terminated text: a NUL byte inside it ends the layout.
        ReadPG(text.c_str(), tree);
    } catch (const exception_readPG& error) {
        char row[32];
        std::snprintf(row, sizeof row, " at row %d\n", error.row);
        message = error.message + row;
        return false;
    }
    return true;
}

void ReadAppSettings(const std::vector<PGObject>& tree, std::string& company, std::string& application, BOOL& common)
{
    company = "oklamo";
    application = "orvisto";
    common = FALSE;
    for (const PGObject& block : tree) {
        std::string name = ansi::ToUpper(block.name);
        if (name == "COMPANY") {
            if (const std::string* value = StringParam(block, "NAME"))
                TakeFolderName(*value, company);
        } else if (name == "APPLICATION") {
            if (const std::string* value = StringParam(block, "NAME"))
                TakeFolderName(*value, application);
            if (const std::string* value = StringParam(block, "USER_DATA_COMMON"))
                common = ansi::ToUpper(*value) == "TRUE" ? TRUE : FALSE;
        }
    }
}

std::string ReadSavePathFromRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSaveKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::string result;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, "savepath", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        std::vector<BYTE> data(size);
        if (RegQueryValueExA(key, "savepath", nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
            size <= data.size()) {
            // Up to the terminator; a value stored without one ends at its size.
            const char* text = reinterpret_cast<const char*>(data.data());
            result.assign(text, strnlen(text, size));
        }
    }
    RegCloseKey(key);
    // An empty value would make the drive root the save folder: it counts as missing.
    if (!result.empty() && result.back() != '\\' && result.back() != '/')
        result += '\\';
    return result;
}

int32_t GetShellFolderPath(char* buffer, int size, int folderId)
{
    if (size > 0)
        std::memset(buffer, 0, size_t(size));
    std::string native;
    if (folderId == CSIDL_APPDATA) {
        native = machine::DataHome();
        // The per-user data folder always exists on the systems the program was made for; on a
        // fresh account it is made here. When that fails, creating it next names the error.
        machine::CreateDataHome();
    }
    else if (folderId == CSIDL_COMMON_APPDATA)
        native = (std::filesystem::path(machine::Folder()) / "common").string();
    if (native.empty())
        return kShellFolderFailed;
    std::string text = paths::FromNative(native);
    if (int(text.size()) >= size)
        return kShellFolderFailed;
    std::memcpy(buffer, text.data(), text.size());
    return 0;
}

DWORD CreateFolder(const std::string& path)
{
    if (CreateDirectoryA(path.c_str(), nullptr))
        return 0;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS)
        return 0;
    return error;
}

std::string GetSystemErrorText(DWORD code)
{
    std::string text = SystemErrorText(code);
    if (!text.empty()) {
        size_t cr = text.find('\r');
        if (cr != std::string::npos)
            text.resize(cr);
        return text;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08x (%d)", unsigned(code), int(code & 0xFFFF));
    return buffer;
}

DWORD SetupSaveFolder(DataPaths& paths, const std::string& company, const std::string& application, BOOL common,
                      const SaveFolderServices& services)
{
    paths.SaveFolder = services.readSavePath();
    if (!paths.SaveFolder.empty())
        return services.createFolder(paths.SaveFolder);

    char folder[260];
    int32_t result = services.shellFolder(folder, sizeof folder, common ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA);
    if (result < 0)
        return DWORD(result);
    folder[sizeof folder - 1] = 0;
    std::string path = folder;
    if (DWORD error = services.createFolder(path))
        return error;
    paths.SaveFolder = path + "\\" + company + "\\";
    if (DWORD error = services.createFolder(paths.SaveFolder))
        return error;
    paths.SaveFolder += application + "\\";
    return services.createFolder(paths.SaveFolder);
}

bool SettleSaveFolder(DataPaths& paths, const std::string& company, const std::string& application, BOOL common,
                      std::string& errorText, const SaveFolderServices& services)
{
    // The last folder asked for is the one that failed: the message names it.
    std::string tried;
    SaveFolderServices watched = services;
    watched.createFolder = [&](const std::string& path) {
        tried = path;
        return services.createFolder(path);
    };
    DWORD error = SetupSaveFolder(paths, company, application, common, watched);
    if (error != 0 && common) {
        tried.clear();
        error = SetupSaveFolder(paths, company, application, FALSE, watched);
    }
    if (error == 0)
        return true;
    errorText = GetSystemErrorText(error);
    if (!tried.empty()) {
        std::string native = paths::MapPath(tried);
        errorText += "\n\nSave folder: " + (native.empty() ? tried : paths::FromNative(native));
    }
    return false;
}
