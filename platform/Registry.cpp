/*
 * Keeps a registry of four root keys in memory and serves the Reg* calls from it, with one text
 * file as its lasting form. Nearly every call goes through WithKey, which takes the single lock,
 * reads the store when needed and turns the handle into a root and a path; the path is then walked
 * afresh. Reads go through a View that lays keys built from sysfs over the stored ones, while
 * changes go to the stored tree and set a dirty mark. Save writes the whole tree when that mark is
 * set: on RegFlushKey, on RegCloseKey and at exit. A store that can't be read or parsed is moved
 * aside and the tree starts empty.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/SerialPort.h"

namespace {

// First line of the store. Parse wants an exact match, so changing this text makes existing stores
// count as damaged.
const char kSignature[] = "MORVANE-REGISTRY 1";
// The order is part of the handle scheme: a predefined handle minus 0x80000000 is the index here
// and in Registry::roots, so 0x80000002 gives HKEY_LOCAL_MACHINE.
const wchar_t* const kRootNames[] = {L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE", L"HKEY_USERS"};
const int kRootCount = 4;
const int kMachine = 2; // index of HKEY_LOCAL_MACHINE
// 16 MiB (16 * 1048576 = 16777216 bytes). Load stops reading past this and treats the store as
// damaged.
const size_t kMaxStoreBytes = 16u << 20;

// The data is kept as the raw bytes the caller passed, so a string includes its terminator if the
// caller counted it. An empty name is the value that a null lpValueName addresses.
struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Children are held by pointer so that a Key* stays valid while its siblings' vector grows. Values
// are held directly, so a Value* is good only until the next insertion or removal in that key.
struct Key {
    std::wstring name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children;
};

// Holds a path rather than a Key*, so a handle survives a reload of the tree: each call walks the
// path again and can't meet a freed key.
struct OpenKey {
    int root;
    std::vector<std::wstring> path;
    REGSAM access; // 0: everything
};

// All fields are guarded by lock. The helpers below that take a Registry expect the caller to hold
// it.
struct Registry {
    std::mutex lock;
    bool loaded = false;
    std::string storePath; // the store the tree was read from
    Key roots[kRootCount];
    // Set by each change to the tree, cleared by a successful Save or by ClearTree.
    bool dirty = false;
    // Makes sure SaveAtExit is registered once, however often the store is loaded.
    bool exitHook = false;
    std::map<uintptr_t, OpenKey> open;
    // Handles count up from here in steps of 4, far below the predefined ones at 0x80000000.
    uintptr_t next = 0x1000;
    // The latest message for the user, held until TakeRegistryNotice fetches it; a newer one
    // replaces it.
    std::wstring notice;
    std::string sysfsForTest;
};

Registry& Reg()
{
    static Registry* r = new Registry; // never destroyed: keys may be closed during exit
    return *r;
}

// ---- Names ------------------------------------------------------------------------------------------------------

wchar_t Fold(wchar_t c)
{
    // Upper case for ASCII and Latin-1 letters, which lie 32 below their small forms: 0xE9 becomes
    // 0xC9. 0xF7 is the division sign and has no other case; 0xFF is left out because its capital
    // lies outside Latin-1. Other characters compare exactly.
    return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? wchar_t(c - 32) : c;
}

bool Same(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return Fold(x) == Fold(y); });
}

std::vector<std::wstring> SplitKeyPath(const wchar_t* p)
{
    std::vector<std::wstring> parts;
    std::wstring cur;
    for (; p && *p; ++p) {
        if (*p == L'\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(*p);
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

Key* Child(Key* k, const std::wstring& name)
{
    for (auto& c : k->children) {
        if (Same(c->name, name))
            return c.get();
    }
    return nullptr;
}

Value* FindValue(Key* k, const std::wstring& name)
{
    for (Value& v : k->values) {
        if (Same(v.name, name))
            return &v;
    }
    return nullptr;
}

// An empty path returns k itself. The null test sits inside the loop because the previous step may
// have found no child; a miss on the last part is returned as null.
Key* Walk(Key* k, const std::vector<std::wstring>& path)
{
    for (const std::wstring& part : path) {
        if (!k)
            return nullptr;
        k = Child(k, part);
    }
    return k;
}

// The terminator is included, as registry strings carry it: "COM1:" gives 6 characters times
// sizeof(wchar_t).
std::vector<BYTE> TextBytes(const std::wstring& s)
{
    std::vector<BYTE> b((s.size() + 1) * sizeof(wchar_t));
    memcpy(b.data(), s.c_str(), b.size());
    return b;
}

// ---- The USB serial adapters, from sysfs --------------------------------------------------------------------------

std::string SysfsRoot(const Registry& r)
{
    // The test setting wins over the environment variable, and an empty variable counts as unset.
    // This is looked up again each time the driver tree is built.
    if (!r.sysfsForTest.empty())
        return r.sysfsForTest;
    const char* env = getenv("MORVANE_SYSFS_ROOT");
    return (env && *env) ? env : "/sys";
}

// Tells where the sysfs tree has to be laid over the stored keys; being under Drivers doesn't by
// itself make a key synthetic.
bool IsDriversPath(int root, const std::vector<std::wstring>& path)
{
    return root == kMachine && !path.empty() && Same(path[0], L"Drivers");
}

// Keys built from sysfs: Drivers\Active\* and Drivers\USB\ClientDrivers\*, never stored.
bool IsSynthetic(int root, const std::vector<std::wstring>& path)
{
    // Drivers and Drivers\USB themselves give false, so they can hold stored values and further
    // stored subkeys beside the generated ones.
    if (!IsDriversPath(root, path) || path.size() < 2)
        return false;
    if (Same(path[1], L"Active"))
        return true;
    return path.size() >= 3 && Same(path[1], L"USB") && Same(path[2], L"ClientDrivers");
}

std::unique_ptr<Key> NewKey(const std::wstring& name)
{
    auto k = std::make_unique<Key>();
    k->name = name;
    return k;
}

// The tree Drivers\Active and Drivers\USB\ClientDrivers of the ttyUSB devices present now.
std::unique_ptr<Key> BuildDriverTree(const Registry& r)
{
    auto top = NewKey(L"");
    // The fixed keys are made before looking for devices, so Drivers\Active and ClientDrivers
    // exist, without children, even when nothing is plugged in. The raw pointers stay valid
    // because each key has its own allocation.
    Key* drivers = top->children.emplace_back(NewKey(L"Drivers")).get();
    Key* active = drivers->children.emplace_back(NewKey(L"Active")).get();
    Key* usb = drivers->children.emplace_back(NewKey(L"USB")).get();
    Key* clients = usb->children.emplace_back(NewKey(L"ClientDrivers")).get();

    std::string ttyDir = SysfsRoot(r) + "/class/tty";
    // The number comes first in the pair so that the sort is numeric: ttyUSB2 comes before
    // ttyUSB10. readdir gives no useful order, and this one decides the indexes RegEnumKeyEx shows
    // for Drivers\Active.
    std::vector<std::pair<long, std::string>> devices;
    if (DIR* d = opendir(ttyDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Needs at least one character after the prefix and digits only, so "ttyUSB" alone or
            // "ttyUSB0x" is passed over.
            if (name.size() > 6 && name.compare(0, 6, "ttyUSB") == 0 &&
                name.find_first_not_of("0123456789", 6) == std::string::npos)
                devices.emplace_back(strtol(name.c_str() + 6, nullptr, 10), name);
        }
        closedir(d);
    }
    std::sort(devices.begin(), devices.end());
    for (const auto& [number, name] : devices) {
        char link[4096];
        // readlink adds no terminator, hence the byte held back here and the explicit zero below.
        // The part after the target's last slash is the driver's name: .../drivers/ftdi_sio gives
        // ftdi_sio.
        ssize_t n = readlink((ttyDir + "/" + name + "/device/driver").c_str(), link, sizeof link - 1);
        if (n <= 0)
            continue; // no driver bound
        link[n] = 0;
        const char* slash = strrchr(link, '/');
        std::string driver = slash ? slash + 1 : link;
        // The device number ("188:0") lets a port mapped to another node of the same device count as this one.
        std::string deviceNumber;
        // If the file is missing or empty the number stays empty and the lookup below has just the
        // name to go on.
        if (FILE* f = fopen((ttyDir + "/" + name + "/dev").c_str(), "r")) {
            char text[32] = {};
            if (fgets(text, sizeof text, f))
                deviceNumber = text;
            fclose(f);
        }
        // A device without a positive COM number gets no key at all, neither under Active nor
        // under ClientDrivers.
        int com = platform::ComPortNumberForDevice(name, deviceNumber);
        if (com <= 0 || driver.empty())
            continue;
        // This driver appears under the fixed key name FTDI_DEVICE; other drivers keep their sysfs
        // name. The same string is used in the Key value and for the client key, so the reference
        // resolves.
        std::wstring driverKey = driver == "ftdi_sio" ? std::wstring(L"FTDI_DEVICE") : platform::Utf8ToWide(driver);
        Key* instance = active->children.emplace_back(NewKey(platform::Utf8ToWide(name))).get();
        instance->values.push_back({L"Name", REG_SZ, TextBytes(L"COM" + std::to_wstring(com) + L":")});
        instance->values.push_back({L"Key", REG_SZ, TextBytes(L"Drivers\\USB\\ClientDrivers\\" + driverKey)});
        // Several adapters with one driver share a single client key, so it is added for the first
        // of them.
        if (!Child(clients, driverKey)) {
            Key* client = clients->children.emplace_back(NewKey(driverKey)).get();
            client->values.push_back({L"Prefix", REG_SZ, TextBytes(L"COM")});
        }
    }
    return top;
}

// ---- The text format ----------------------------------------------------------------------------------------------

// The store's separators and everything outside printable ASCII become %{hex}. A key name escapes '\\' too, which
// separates the names on a key line (values and value names keep theirs readable: nothing splits them there).
std::string Escape(const std::wstring& s, const char* separators = "%=[];")
{
    std::string out;
    for (wchar_t c : s) {
        // The range test must come before strchr, which would also match a zero character against
        // the terminator of separators. '%' is in both separator sets, which keeps the escaping
        // reversible: "a=b" becomes "a%{3d}b".
        if (c >= 0x20 && c <= 0x7E && !strchr(separators, static_cast<char>(c))) {
            out.push_back(static_cast<char>(c));
        } else {
            // The longest form is two characters, eight hex digits and the brace, 11 in all plus
            // the terminator, so 16 is enough.
            char buf[16];
            snprintf(buf, sizeof buf, "%%{%x}", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

// Reverses Escape and is strict: a raw byte outside printable ASCII or a malformed escape fails.
// On failure *out may hold the part decoded so far.
bool Unescape(const std::string& s, std::wstring* out)
{
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c != '%') {
            if (c < 0x20 || c > 0x7E)
                return false;
            out->push_back(static_cast<wchar_t>(c));
            continue;
        }
        size_t close = s.find('}', i);
        // Accepts one to eight hex digits. For "%{e9}" at i = 0 the brace is at 4 and the digits
        // are the two characters from 2; a brace at i + 2 would mean no digits, one past i + 10
        // more than eight.
        if (i + 2 >= s.size() || s[i + 1] != '{' || close == std::string::npos || close == i + 2 || close > i + 10)
            return false;
        std::string hex = s.substr(i + 2, close - i - 2);
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        unsigned long v = strtoul(hex.c_str(), nullptr, 16);
        // Keeps the number within a signed 32-bit character.
        if (v > 0x7FFFFFFFul)
            return false;
        out->push_back(static_cast<wchar_t>(v));
        // Leaves i on the brace; the loop's increment then moves past it.
        i = close;
    }
    return true;
}

std::string Hex(const std::vector<BYTE>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Empty text is valid and gives empty data, which is how a value without bytes reads back.
bool Unhex(const std::string& s, std::vector<BYTE>* out)
{
    if (s.size() % 2 != 0 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out->clear();
    for (size_t i = 0; i < s.size(); i += 2)
        out->push_back(static_cast<BYTE>(strtoul(s.substr(i, 2).c_str(), nullptr, 16)));
    return true;
}

// Uses a readable form just where ParseValue can rebuild the very same bytes; everything else
// becomes hex with the type number. A REG_DWORD of 10 gives dword:0000000a, but one holding two
// bytes goes out as hex.
std::string ValueLine(const Value& v)
{
    std::string line = Escape(v.name) + "=";
    const size_t w = sizeof(wchar_t);
    if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        memcpy(&d, v.data.data(), 4);
        char buf[16];
        snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(d));
        return line + buf;
    }
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && v.data.size() >= w && v.data.size() % w == 0) {
        std::wstring text(v.data.size() / w, L'\0');
        memcpy(text.data(), v.data.data(), v.data.size());
        // One terminator is taken off here and TextBytes puts one back when reading. Further zeros
        // at the end stay in the text as %{0}. A string without a terminator falls through to the
        // hex form, so it doesn't gain one on the way.
        if (text.back() == L'\0') {
            text.pop_back();
            return line + (v.type == REG_SZ ? "sz:" : "expand_sz:") + Escape(text);
        }
    }
    return line + "hex(" + std::to_string(v.type) + "):" + Hex(v.data);
}

// Parents come before their children, and path arrives already escaped. A key without values still
// gets its line, or it would be lost on the next load; a root without values needs none, since the
// roots exist anyway.
void WriteKey(const Key& k, const std::string& path, bool isRoot, std::string& out)
{
    if (!isRoot || !k.values.empty()) {
        out += "[" + path + "]\n";
        for (const Value& v : k.values)
            out += ValueLine(v) + "\n";
    }
    for (const auto& c : k.children)
        WriteKey(*c, path + "\\" + Escape(c->name, "%=[];\\"), false, out);
}

// A root with neither values nor children is left out.
std::string Serialize(const Registry& r)
{
    std::string out = std::string(kSignature) + "\n";
    for (int i = 0; i < kRootCount; ++i) {
        if (!r.roots[i].values.empty() || !r.roots[i].children.empty())
            WriteKey(r.roots[i], platform::WideToUtf8(kRootNames[i]), true, out);
    }
    return out;
}

// Existing keys are matched without regard to case and keep their first spelling; missing ones are
// added with the spelling given. An empty path returns k. The dirty mark is left to the caller.
Key* CreatePath(Key* k, const std::vector<std::wstring>& path)
{
    for (const std::wstring& part : path) {
        Key* c = Child(k, part);
        if (!c)
            c = k->children.emplace_back(NewKey(part)).get();
        k = c;
    }
    return k;
}

bool ParseValue(const std::string& text, Value* v)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    std::string kind = text.substr(0, colon), body = text.substr(colon + 1);
    if (kind == "dword") {
        // Exactly eight digits, as ValueLine writes them, so the number fits a DWORD.
        if (body.size() != 8 || body.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        DWORD d = static_cast<DWORD>(strtoul(body.c_str(), nullptr, 16));
        v->type = REG_DWORD;
        v->data.resize(4);
        memcpy(v->data.data(), &d, 4);
        return true;
    }
    if (kind == "sz" || kind == "expand_sz") {
        std::wstring s;
        if (!Unescape(body, &s))
            return false;
        v->type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        v->data = TextBytes(s);
        return true;
    }
    // The shortest form has six characters: "hex(3)" gives substr(4, 1), the "3". Ten digits are
    // enough for the largest DWORD, 4294967295.
    if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        std::string num = kind.substr(4, kind.size() - 5);
        if (num.empty() || num.size() > 10 || num.find_first_not_of("0123456789") != std::string::npos)
            return false;
        v->type = static_cast<DWORD>(strtoul(num.c_str(), nullptr, 10));
        return Unhex(body, &v->data);
    }
    return false;
}

// Fills the roots from the store's text; false with the line number and the reason when it is not well formed.
bool Parse(const std::string& text, Registry& r, int* badLine, std::string* reason)
{
    // Keys and values go into the roots as they are read, so a failure halfway leaves a partial
    // tree that the caller must clear.
    size_t pos = 0;
    int lineNo = 0;
    Key* current = nullptr;
    auto fail = [&](const char* why) {
        *badLine = lineNo;
        *reason = why;
        return false;
    };
    while (pos < text.size()) {
        // The last line needs no line feed, and a carriage return before the line feed is dropped,
        // so a store edited with either kind of line ending reads the same.
        size_t eol = text.find('\n', pos);
        std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? text.size() : eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNo == 1) {
            if (line != kSignature)
                return fail("not a settings store");
            continue;
        }
        // Blank lines and lines starting with ';' are skipped and don't come back on the next
        // save. A value name can't be mistaken for one, or for a key line, because Escape encodes
        // ';' and '['.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail("unfinished key line");
            std::vector<std::wstring> parts;
            std::string inner = line.substr(1, line.size() - 2);
            size_t start = 0;
            // The line is split before unescaping, so a backslash written as %{5c} stays inside
            // its name. The <= lets "[]" and a trailing backslash yield an empty part, which is
            // refused; past this loop parts[0] exists.
            while (start <= inner.size()) {
                size_t bs = inner.find('\\', start);
                std::wstring part;
                if (!Unescape(inner.substr(start, bs == std::string::npos ? std::string::npos : bs - start), &part) ||
                    part.empty())
                    return fail("bad key name");
                parts.push_back(part);
                if (bs == std::string::npos)
                    break;
                start = bs + 1;
            }
            int root = -1;
            for (int i = 0; i < kRootCount; ++i) {
                // Root names must match exactly, unlike the names below them.
                if (parts[0] == kRootNames[i])
                    root = i;
            }
            if (root < 0)
                return fail("unknown root key");
            parts.erase(parts.begin());
            // A key that occurs twice in the store is merged: both lines lead to the same Key.
            current = CreatePath(&r.roots[root], parts);
            continue;
        }
        if (!current)
            return fail("value outside a key");
        // The first '=' ends the name, since one inside a name is escaped. A name may be empty:
        // "=sz:x" sets the unnamed value.
        size_t eq = line.find('=');
        Value v;
        if (eq == std::string::npos || !Unescape(line.substr(0, eq), &v.name) || !ParseValue(line.substr(eq + 1), &v))
            return fail("bad value line");
        // With duplicate names, also those that differ just in case, the later line wins.
        if (Value* old = FindValue(current, v.name))
            *old = v;
        else
            current->values.push_back(v);
    }
    // A store of zero bytes counts as damaged, unlike a missing one, which Load accepts silently.
    if (lineNo == 0)
        return fail("empty file");
    return true;
}

// ---- Loading and saving -------------------------------------------------------------------------------------------

void Notice(Registry& r, const std::wstring& text)
{
    // Just the latest text is kept for the program to show; stderr gets every one.
    r.notice = text;
    fprintf(stderr, "%s\n", platform::WideToUtf8(text).c_str());
}

// Open handles and storePath are left alone. Clearing the mark along with the tree keeps Save from
// writing the emptied tree over a store.
void ClearTree(Registry& r)
{
    for (Key& k : r.roots) {
        k.values.clear();
        k.children.clear();
    }
    r.dirty = false;
}

// Writes the tree to the store: a temporary file in its folder, synced, then renamed over the store.
LONG Save(Registry& r)
{
    // Without changes this costs nothing, so RegCloseKey can call it each time.
    if (!r.dirty)
        return ERROR_SUCCESS;
    const std::string& path = r.storePath;
    std::string text = Serialize(r);
    // The temporary file sits beside the store because rename can't cross file systems. mkostemp
    // fills in the X's in place, so temp then holds the real name.
    std::string temp = path + ".tmp-XXXXXX";
    int err = 0;
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        // Owner read and write only, whatever the umask is.
        if (fchmod(fd, 0600) != 0)
            err = errno;
        if (!err)
            err = platform::WriteAll(fd, text.data(), text.size());
        // The data must reach the disk before the rename; otherwise a power loss could leave the
        // store's name on an incomplete file.
        if (!err && fsync(fd) != 0)
            err = errno;
        // The file is closed on every path, but an earlier error is kept in preference to one from
        // close.
        if (close(fd) != 0 && !err)
            err = errno;
        if (!err && rename(temp.c_str(), path.c_str()) != 0)
            err = errno;
        if (err)
            unlink(temp.c_str());
    }
    if (err) {
        // The dirty mark stays set on failure, so the next close, flush or exit tries again. The
        // old store is untouched, since the rename is the last step that can fail.
        DWORD code = (err == EFBIG || err == ENOSPC) ? ERROR_DISK_FULL : ErrorFromErrno(err);
        Notice(r, L"The settings could not be saved to " + platform::Utf8ToWide(path) + L" (" +
                      platform::Utf8ToWide(strerror(err)) + L"). The settings stored before are kept.");
        return static_cast<LONG>(code);
    }
    // Make the rename itself durable.
    std::string dir = path.substr(0, path.rfind('/'));
    // For a store directly under the root, dir is empty and "/" is opened instead. Failing here is
    // no error: the new store is already in place.
    int dfd = open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    r.dirty = false;
    return ERROR_SUCCESS;
}

// Catches changes that no RegCloseKey or RegFlushKey has written, such as those made through a
// predefined handle. The result is dropped, as nobody is left to receive it.
void SaveAtExit()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.loaded)
        Save(r);
}

// Moves the bad store out of the way so that the next Save doesn't overwrite it, and tells the
// user where it went.
void KeepAside(Registry& r, const std::string& path, const std::wstring& why)
{
    std::string aside;
    for (int i = 1; i < 100; ++i) {
        // Tries .damaged, then .damaged2 up to .damaged99, and takes the first free name. If all
        // are taken, the last one is replaced. lstat makes a dangling link count as taken too.
        aside = path + ".damaged" + (i == 1 ? std::string() : std::to_string(i));
        struct stat st;
        if (lstat(aside.c_str(), &st) != 0)
            break;
    }
    bool kept = rename(path.c_str(), aside.c_str()) == 0;
    Notice(r, L"The settings store " + platform::Utf8ToWide(path) + L" was damaged (" + why + L"). " +
                  (kept ? L"It was kept as " + platform::Utf8ToWide(aside)
                        : std::wstring(L"It could not be moved aside")) +
                  L" and the default settings are used.");
}

void Load(Registry& r, const std::string& path)
{
    ClearTree(r);
    r.storePath = path;
    // Set before reading, so a missing or damaged store also counts as loaded and isn't tried
    // again on each call.
    r.loaded = true;
    if (!r.exitHook) {
        r.exitHook = true;
        atexit(SaveAtExit);
    }
    FILE* f = fopen(path.c_str(), "rbe");
    if (!f) {
        // A missing store is the normal first start: the tree stays empty and there is no notice.
        if (errno != ENOENT)
            KeepAside(r, path, platform::Utf8ToWide(strerror(errno)));
        return;
    }
    std::string text;
    char buf[65536];
    size_t n;
    bool tooBig = false;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Checked after each block, so text grows past the limit by at most one buffer of 65536
        // bytes.
        if (text.size() > kMaxStoreBytes) {
            tooBig = true;
            break;
        }
    }
    // Has to be asked before fclose, after which f can't be used.
    bool readError = ferror(f) != 0;
    fclose(f);
    int line = 0;
    std::string reason;
    if (tooBig || readError) {
        ClearTree(r);
        KeepAside(r, path, tooBig ? L"too large" : L"read error");
    } else if (!Parse(text, r, &line, &reason)) {
        // Drops what Parse had read before the bad line, so that settings aren't half taken over.
        ClearTree(r);
        KeepAside(r, path, L"line " + std::to_wstring(line) + L": " + platform::Utf8ToWide(reason));
    }
}

// Reads the store on first use, and again when the device root moved.
void EnsureLoaded(Registry& r)
{
    // The path is worked out on each call, which is how a move is noticed. Handles opened before
    // stay valid and then address the same paths in the new store.
    std::string path = platform::RegistryStorePath();
    if (!r.loaded || path != r.storePath)
        Load(r, path);
}

// ---- Keys -------------------------------------------------------------------------------------------------------

// The predefined keys HKEY_CLASSES_ROOT ... HKEY_USERS: always open, never closed.
bool IsRootHandle(uintptr_t v)
{
    // With four roots this covers 0x80000000 to 0x80000003.
    return v >= 0x80000000u && v < 0x80000000u + kRootCount;
}

bool Lookup(Registry& r, HKEY h, OpenKey* out)
{
    // A predefined handle becomes an empty path with access 0, so it passes each access check.
    // Others are copied out of the map.
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (IsRootHandle(v)) {
        *out = OpenKey{static_cast<int>(v - 0x80000000u), {}, 0};
        return true;
    }
    auto it = r.open.find(v);
    if (it == r.open.end())
        return false;
    *out = it->second;
    return true;
}

// All bits of right must be present: a key opened with KEY_QUERY_VALUE alone fails for
// KEY_SET_VALUE. A right of 0 passes for any key.
bool Allowed(const OpenKey& k, REGSAM right)
{
    return k.access == 0 || (k.access & right) == right;
}

// What a key holds as the caller sees it: stored keys with the sysfs tree laid over Drivers.
struct View {
    bool exists = false;
    // The key lies inside the sysfs part, so its values and children come from synth alone.
    bool synthetic = false;
    // Points into the registry's own tree, so the view must not outlast the lock.
    Key* stored = nullptr;
    std::unique_ptr<Key> driverTree; // keeps synth alive
    Key* synth = nullptr;

    // Stored names come first, then generated ones not yet listed, so a key present in both
    // appears once. If USB is stored under Drivers, the result is USB, Active.
    std::vector<std::wstring> ChildNames() const
    {
        std::vector<std::wstring> names;
        if (stored && !synthetic) {
            for (const auto& c : stored->children)
                names.push_back(c->name);
        }
        if (synth) {
            for (const auto& c : synth->children) {
                if (std::none_of(names.begin(), names.end(), [&](const std::wstring& n) { return Same(n, c->name); }))
                    names.push_back(c->name);
            }
        }
        return names;
    }
    // The result is not null: a key that doesn't exist gives the shared empty list. For a
    // generated key it points into driverTree, so the View must stay alive while it is used.
    const std::vector<Value>* Values() const
    {
        static const std::vector<Value> none;
        if (synthetic)
            return synth ? &synth->values : &none;
        return stored ? &stored->values : &none;
    }
};

View ViewOf(Registry& r, int root, const std::vector<std::wstring>& path)
{
    View v;
    v.synthetic = IsSynthetic(root, path);
    if (!v.synthetic)
        v.stored = Walk(&r.roots[root], path);
    // The tree is built anew for each view, so plugging or unplugging an adapter shows at the next
    // call, at the cost of a sysfs scan. The empty path is included because HKEY_LOCAL_MACHINE
    // itself must list Drivers.
    if (root == kMachine && (path.empty() || IsDriversPath(root, path))) {
        v.driverTree = BuildDriverTree(r);
        v.synth = Walk(v.driverTree.get(), path);
    }
    v.exists = v.stored || v.synth;
    return v;
}

// The key lpSubKey (a path of names split at backslashes; null or empty: parent itself) under parent, opened with
// access.
OpenKey SubKey(const OpenKey& parent, LPCTSTR lpSubKey, REGSAM access)
{
    OpenKey k = parent;
    for (const std::wstring& part : SplitKeyPath(lpSubKey))
        k.path.push_back(part);
    // The access asked for replaces the parent's; it is neither inherited nor limited by it.
    k.access = access;
    return k;
}

HKEY Register(Registry& r, const OpenKey& k)
{
    // Numbers go up (0x1000, 0x1004, ...) and aren't reused after closing, so a stale handle fails
    // the lookup instead of reaching another key.
    uintptr_t h = r.next;
    r.next += 4;
    r.open.emplace(h, k);
    return reinterpret_cast<HKEY>(h);
}

// Copies a name into a caller's buffer of *size characters; ERROR_MORE_DATA when it does not fit.
LONG CopyName(const std::wstring& name, LPTSTR buf, LPDWORD size)
{
    // *size counts the terminator on the way in but not on the way out: "COM" needs 4 and reports
    // 3. If it doesn't fit, neither the buffer nor *size changes.
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    wmemcpy(buf, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LONG CopyData(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    // The type is given even when the data doesn't fit. With a null lpData the call just reports
    // type and size, so a caller can ask first and then allocate.
    if (lpType)
        *lpType = v.type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    DWORD size = static_cast<DWORD>(v.data.size());
    // The needed size is reported and no data is copied, not even in part.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData && size)
        memcpy(lpData, v.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

// The common start of every function on an open key: takes the lock, reads the store when needed, looks the handle
// up and checks that it holds right (0: none needed), then runs body(r, k) under the lock. Changing values
// (KEY_SET_VALUE) is also refused on the keys built from sysfs. ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED before
// body runs; else what body returns.
template <typename Body> LONG WithKey(HKEY hKey, REGSAM right, Body body)
{
    // The lock isn't recursive, so body must not call any of the Reg* functions or anything else
    // that takes it.
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    EnsureLoaded(r);
    OpenKey k;
    if (!Lookup(r, hKey, &k))
        return ERROR_INVALID_HANDLE;
    if (!Allowed(k, right) || ((right & KEY_SET_VALUE) && IsSynthetic(k.root, k.path)))
        return ERROR_ACCESS_DENIED;
    return body(r, k);
}

} // namespace

// ---- The registry functions -----------------------------------------------------------------------------------

LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM samDesired, const void*, PHKEY phkResult,
                    LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // No right is needed to open an existing subkey; KEY_CREATE_SUB_KEY is checked further down,
    // where a key has to be made.
    return WithKey(hKey, 0, [&](Registry& r, const OpenKey& parent) -> LONG {
        OpenKey k = SubKey(parent, lpSubKey, samDesired);
        View v = ViewOf(r, k.root, k.path);
        if (!v.exists || !v.stored) {
            // Three cases lack a stored key. A generated one opens if its device is present and is
            // refused otherwise. One known just from the overlay, such as Drivers\USB with nothing
            // stored, opens without being created. One that doesn't exist at all is created with
            // its missing parents.
            if (v.synthetic) {
                if (!v.exists)
                    return ERROR_ACCESS_DENIED;
            } else {
                if (!v.exists && !Allowed(parent, KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                if (!v.exists) {
                    CreatePath(&r.roots[k.root], k.path);
                    r.dirty = true;
                }
            }
        }
        // v was taken before the creation, so exists still tells whether the key was there
        // beforehand.
        if (lpdwDisposition)
            *lpdwDisposition = v.exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        *phkResult = Register(r, k);
        return ERROR_SUCCESS;
    });
}

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return WithKey(hKey, 0, [&](Registry& r, const OpenKey& parent) -> LONG {
        OpenKey k = SubKey(parent, lpSubKey, samDesired);
        // An empty path is a root, which exists in any case, so it needs no view and no sysfs
        // scan.
        if (!k.path.empty() && !ViewOf(r, k.root, k.path).exists)
            return ERROR_FILE_NOT_FOUND;
        *phkResult = Register(r, k);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return WithKey(hKey, KEY_QUERY_VALUE, [&](Registry& r, const OpenKey& k) -> LONG {
        View v = ViewOf(r, k.root, k.path);
        // A null name means the unnamed value, stored under the empty name.
        std::wstring name = lpValueName ? lpValueName : L"";
        for (const Value& value : *v.Values()) {
            if (Same(value.name, name))
                return CopyData(value, lpType, lpData, lpcbData);
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    // Null data with a count of 0 is allowed and stores an empty value.
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_SET_VALUE, [&](Registry& r, const OpenKey& k) -> LONG {
        // Creates the key if need be: one opened from the overlay alone, or before the store
        // moved, has no stored counterpart yet.
        Key* key = CreatePath(&r.roots[k.root], k.path);
        std::wstring name = lpValueName ? lpValueName : L"";
        std::vector<BYTE> data(lpData, lpData + cbData);
        if (Value* old = FindValue(key, name)) {
            // Programs often write back what they read; leaving the mark alone spares a rewrite of
            // the store on close. When a value does change, its name keeps the first spelling.
            if (old->type == dwType && old->data == data)
                return ERROR_SUCCESS; // unchanged: nothing to save
            old->type = dwType;
            old->data = std::move(data);
        } else {
            key->values.push_back({name, dwType, std::move(data)});
        }
        r.dirty = true;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcName, LPDWORD, LPTSTR lpClass, LPDWORD lpcClass,
                  FILETIME* lpftLastWriteTime)
{
    if (!lpName || !lpcName)
        return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](Registry& r, const OpenKey& k) -> LONG {
        // The list is made again for each index, so adapters that come or go between two calls
        // shift the positions.
        std::vector<std::wstring> names = ViewOf(r, k.root, k.path).ChildNames();
        if (dwIndex >= names.size())
            return ERROR_NO_MORE_ITEMS;
        LONG result = CopyName(names[dwIndex], lpName, lpcName);
        if (result == ERROR_SUCCESS) {
            // Keys have no class and the store keeps no times, so these outputs come back empty
            // and zero. They are filled only on success.
            if (lpClass && lpcClass && *lpcClass > 0)
                lpClass[0] = 0;
            if (lpcClass)
                *lpcClass = 0;
            if (lpftLastWriteTime)
                *lpftLastWriteTime = FILETIME{0, 0};
        }
        return result;
    });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName)
        return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_QUERY_VALUE, [&](Registry& r, const OpenKey& k) -> LONG {
        View v = ViewOf(r, k.root, k.path);
        const std::vector<Value>& values = *v.Values();
        if (dwIndex >= values.size())
            return ERROR_NO_MORE_ITEMS;
        const Value& value = values[dwIndex];
        // Tested before the data is copied, so a name buffer that is too small leaves the type,
        // data and size untouched.
        if (value.name.size() + 1 > *lpcchValueName)
            return ERROR_MORE_DATA;
        LONG result = CopyData(value, lpType, lpData, lpcbData);
        // The name is also given when the data didn't fit, so the caller knows which value needs
        // the reported size. It is known to fit from the test above.
        if (result != ERROR_INVALID_PARAMETER)
            CopyName(value.name, lpValueName, lpcchValueName);
        return result;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName)
{
    return WithKey(hKey, KEY_SET_VALUE, [&](Registry& r, const OpenKey& k) -> LONG {
        // Walk, not CreatePath: deleting from a key that isn't stored must not create it.
        Key* key = Walk(&r.roots[k.root], k.path);
        std::wstring name = lpValueName ? lpValueName : L"";
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        auto it =
            std::find_if(key->values.begin(), key->values.end(), [&](const Value& v) { return Same(v.name, name); });
        if (it == key->values.end())
            return ERROR_FILE_NOT_FOUND;
        key->values.erase(it);
        r.dirty = true;
        return ERROR_SUCCESS;
    });
}

// Any valid handle will do, since the whole store is written rather than this key alone.
LONG RegFlushKey(HKEY hKey)
{
    return WithKey(hKey, 0, [](Registry& r, const OpenKey&) { return Save(r); });
}

LONG RegCloseKey(HKEY hKey)
{
    // Doesn't go through WithKey, which would read the store just to close a handle.
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    uintptr_t v = reinterpret_cast<uintptr_t>(hKey);
    // Closing a predefined key does nothing, not even save: changes made through it wait for a
    // flush, the close of another key or the exit.
    if (IsRootHandle(v))
        return ERROR_SUCCESS;
    if (r.open.erase(v) == 0)
        return ERROR_INVALID_HANDLE;
    if (!r.loaded || r.storePath != platform::RegistryStorePath())
        return ERROR_SUCCESS; // the store moved away (a test changed the root): nothing of it to write
    // The handle is gone by now even if saving fails; the caller then gets the save error, and the
    // changes stay marked for the next try.
    return Save(r);
}

namespace platform {

std::string RegistryStorePath()
{
    // Follows DeviceRoot on each call. Save relies on the slash here to find the store's folder.
    return DeviceRoot() + "/registry.txt";
}

CString TakeRegistryNotice()
{
    // Fetches and clears under one lock, so a message is handed out once; the result is empty when
    // there is nothing new.
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    CString text(r.notice);
    r.notice.clear();
    return text;
}

void SetSysfsRootForTest(const std::string& path)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    // An empty path goes back to the environment variable or /sys. It takes effect with the next
    // view, as the driver tree isn't kept.
    r.sysfsForTest = path;
}

void ReloadRegistryForTest()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    // Acts like a fresh start: unsaved changes are dropped, open handles become invalid and the
    // next call reads the store again. The exit hook stays registered and finds loaded false until
    // then.
    ClearTree(r);
    r.open.clear();
    r.loaded = false;
    r.storePath.clear();
}

} // namespace platform
