// What Windows itself reads from a program's resources (Wine, under
// scripts/test-windows): the icons, the version block and the application
// manifest, and the manifest taking effect in an activation context made
// from the program file, as Windows makes one when it starts the program.
// Each program with resources (cmake/windows.cmake) is checked the same way.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plimko/platform.h"

namespace {

std::vector<std::string> programs() {
  return {PLIMKO_PROGRAM, PLIMKO_SHEET_PROGRAM};
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.rfind('.'));
}

// The project's version is the public header's.
std::string version() {
  return std::to_string(PLIMKO_VERSION_MAJOR) + "." + std::to_string(PLIMKO_VERSION_MINOR) + "." +
         std::to_string(PLIMKO_VERSION_PATCH);
}

class Resources : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(GetParam().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot load " << GetParam() << ": " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // A resource's bytes; empty when there is none.
  std::string resource(LPCSTR type, LPCSTR name) const {
    HRSRC found = FindResourceA(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

uint32_t le(const std::string& bytes, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}
uint32_t be32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}

// The first icon group, the one Explorer shows: 16, 32, 48 and 256 pixels,
// 32 bits each; the 256 one a PNG, the others DIBs with their AND mask; and
// each one an icon Windows can make at its size.
TEST_P(Resources, FirstIconGroupHoldsEverySize) {
  LPSTR first = nullptr;
  EnumResourceNamesA(
      module_, RT_GROUP_ICON,
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR out) -> BOOL {
        *reinterpret_cast<LPSTR*>(out) = name;
        return FALSE;  // the first is enough
      },
      reinterpret_cast<LONG_PTR>(&first));
  ASSERT_NE(first, nullptr) << "no icon group";
  EXPECT_TRUE(IS_INTRESOURCE(first) && reinterpret_cast<uintptr_t>(first) == 1)
      << "the first icon group is not id 1";
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEA(1));
  ASSERT_GE(group.size(), 6u);
  ASSERT_EQ(le(group, 2, 2), 1u) << "not an icon group";
  const int count = le(group, 4, 2);
  ASSERT_EQ(group.size(), 6u + 14u * count);

  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const size_t e = 6 + 14 * i;
    const int size = le(group, e, 1) ? le(group, e, 1) : 256;
    SCOPED_TRACE("the " + std::to_string(size) + "-pixel icon");
    sizes.push_back(size);
    EXPECT_EQ(le(group, e + 1, 1) ? le(group, e + 1, 1) : 256, static_cast<uint32_t>(size));
    EXPECT_EQ(le(group, e + 6, 2), 32u) << "bits per pixel";
    const int id = le(group, e + 12, 2);
    const std::string image = resource(RT_ICON, MAKEINTRESOURCEA(id));
    ASSERT_EQ(image.size(), le(group, e + 8, 4)) << "icon " << id << " missing or cut short";
    if (size == 256) {
      ASSERT_GE(image.size(), 24u);
      EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      EXPECT_EQ(be32(image, 16), 256u);
      EXPECT_EQ(be32(image, 20), 256u);
    } else {
      ASSERT_GE(image.size(), 40u);
      EXPECT_EQ(le(image, 0, 4), 40u) << "not a BITMAPINFOHEADER";
      EXPECT_EQ(le(image, 4, 4), static_cast<uint32_t>(size));
      EXPECT_EQ(le(image, 8, 4), 2u * size) << "the height counts the AND mask too";
      EXPECT_EQ(le(image, 14, 2), 32u);
      const size_t mask = (size + 31) / 32 * 4 * size;
      EXPECT_EQ(image.size(), 40u + 4u * size * size + mask);
    }
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "Windows cannot make an icon of it";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

// The numbers and the strings of the version block, the project's version
// in both.
TEST_P(Resources, VersionBlockCarriesTheProjectVersion) {
  const std::string path = GetParam();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version block";
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD ms = MAKELONG(PLIMKO_VERSION_MINOR, PLIMKO_VERSION_MAJOR);
  const DWORD ls = MAKELONG(0, PLIMKO_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, ms);
  EXPECT_EQ(fixed->dwFileVersionLS, ls);
  EXPECT_EQ(fixed->dwProductVersionMS, ms);
  EXPECT_EQ(fixed->dwProductVersionLS, ls);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, sizeof *translation);
  EXPECT_EQ(translation->language, 0x409);
  EXPECT_EQ(translation->code_page, 1200);

  const std::string name = base_name(path);
  const struct {
    const char* key;
    std::string value;  // the whole string; empty: any but empty
  } strings[] = {
      {"ProductName", "plimko"},
      {"ProductVersion", version()},
      {"FileVersion", version()},
      {"FileDescription", ""},
      {"InternalName", name},
      {"OriginalFilename", name + ".exe"},
      {"LegalCopyright", "Released under the zlib licence"},
  };
  for (const auto& s : strings) {
    char* value = nullptr;
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + s.key;
    if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        !value) {
      ADD_FAILURE() << "no " << s.key;
      continue;
    }
    if (s.value.empty())
      EXPECT_GT(std::strlen(value), 0u) << s.key;
    else
      EXPECT_EQ(std::string(value), s.value) << s.key;
  }
}

// The manifest as text: what it asks for, word for word.
TEST_P(Resources, ManifestAsksForWhatTheProgramNeeds) {
  const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1)";
  for (const char* wanted : {
           "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
           "publicKeyToken=\"6595b64144ccf1df\"", "level=\"asInvoker\"",
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
       })
    EXPECT_NE(manifest.find(wanted), std::string::npos) << "the manifest lacks " << wanted;
}

class ActivationContext {
 public:
  explicit ActivationContext(const std::string& program) {
    ACTCTXA request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program.c_str();
    request.lpResourceName = MAKEINTRESOURCEA(1);
    context_ = CreateActCtxA(&request);
  }
  ~ActivationContext() {
    if (ok()) ReleaseActCtx(context_);
  }
  bool ok() const { return context_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return context_; }

  // A windowsSettings value, as Windows reads it from the manifest.
  std::wstring setting(const wchar_t* ns, const wchar_t* name) const {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context_, ns, name, value, 128, &written)) return L"(none)";
    return value;
  }

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
};

// The manifest read by Windows: the settings it holds, as Windows parses
// them (the DPI awareness that applies before the first window, the code
// page), and the common controls it names being the ones loaded under it.
TEST_P(Resources, ManifestTakesEffect) {
  ActivationContext context(GetParam());
  ASSERT_TRUE(context.ok()) << "Windows makes no activation context of the manifest: "
                            << GetLastError();
  const wchar_t* k2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
  const wchar_t* k2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
  const wchar_t* k2019 = L"http://schemas.microsoft.com/SMI/2019/WindowsSettings";
  EXPECT_EQ(context.setting(k2005, L"dpiAware"), L"true/pm");
  EXPECT_EQ(context.setting(k2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(context.setting(k2019, L"activeCodePage"), L"UTF-8");

  // Under it "comctl32.dll" is the common controls 6 assembly's, in WinSxS
  // (Wine's copy reports version 5.81 whichever it is, so the file's folder
  // is what tells them apart; without the manifest it is system32's).
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context.get(), &cookie));
  HMODULE comctl = LoadLibraryA("comctl32.dll");
  char path[MAX_PATH] = {};
  if (comctl) GetModuleFileNameA(comctl, path, MAX_PATH);
  DeactivateActCtx(0, cookie);
  if (comctl) FreeLibrary(comctl);
  std::string file = path;
  for (char& c : file) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(file.find("common-controls_6595b64144ccf1df_6.0."), std::string::npos)
      << "comctl32.dll under the manifest is " << path;
}

INSTANTIATE_TEST_SUITE_P(Programs, Resources, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = base_name(info.param);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
