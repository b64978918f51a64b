#include "setup/env_refresh.h"

#include "base/text.h"
#include "manifest/paths.h"
#include "registry_fixture.h"
#include "setup_fixture.h"

#include <gmock/gmock.h>

TEST(PathMerge, Cases) {
    struct Case {
        const wchar_t* machine;
        const wchar_t* user;
        const wchar_t* old_path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        // Machine, then user, then what only the old path had, in its old order.
        {L"C:\\m1;C:\\m2", L"C:\\u", L"C:\\m1;D:\\only;C:\\u;E:\\also",
         L"C:\\m1;C:\\m2;C:\\u;D:\\only;E:\\also"},
        // An entry that differs only in letter case is not appended again.
        {L"C:\\Tools\\Bin", L"", L"c:\\tools\\bin", L"C:\\Tools\\Bin"},
        // Whole entries only: a longer one that starts the same is kept.
        {L"C:\\bin", L"", L"C:\\bin2;C:\\bi", L"C:\\bin;C:\\bin2;C:\\bi"},
        // Empty entries (two semicolons in a row) and blank ones are dropped; entries are trimmed.
        {L"C:\\m", L"", L"D:\\a;;  ;  D:\\b  ;", L"C:\\m;D:\\a;D:\\b"},
        // An old entry given twice goes in once.
        {L"C:\\m", L"", L"D:\\a;d:\\A", L"C:\\m;D:\\a"},
        // Registry values are taken as they are, duplicates included.
        {L"C:\\m;C:\\m", L"C:\\m", L"", L"C:\\m;C:\\m;C:\\m"},
        // User only.
        {L"", L"C:\\u", L"D:\\old", L"C:\\u;D:\\old"},
        // Nothing in the registry: the path stays as it was, even its empty entries.
        {L"", L"", L"D:\\a;;D:\\b", L"D:\\a;;D:\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeRegistryPath(c.machine, c.user, c.old_path), c.expected) << Utf8(c.old_path);
}

TEST(RegistryPath, ReadsBothTypesExpandsReferencesAndGivesEmptyOtherwise) {
    ScratchKey key;
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey()), L"");  // no value
    key.Set(L"Path", REG_SZ, L"C:\\plain;D:\\x");
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey()), L"C:\\plain;D:\\x");
    key.Set(L"Path", REG_EXPAND_SZ, L"%USERPROFILE%\\bin;C:\\y");
    const std::wstring profile = ExpandPercentVariables(L"%USERPROFILE%");
    ASSERT_NE(profile, L"%USERPROFILE%");
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey()), profile + L"\\bin;C:\\y");
    key.Set(L"Path", REG_SZ, L"");
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey()), L"");
    key.SetDword(L"Path", 7);
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey()), L"");
    EXPECT_EQ(ReadRegistryPath(HKEY_CURRENT_USER, key.subkey() + L"\\missing"), L"");
}

TEST(RegistryPath, TheMachinePathOfThisSystemReadsAsTheSystemReadsIt) {
    const wchar_t* subkey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    // The system's own read, expanded by the registry itself (RRF_RT_REG_SZ takes REG_EXPAND_SZ too
    // when expanding).
    std::wstring expected(512, L'\0');
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA && expected.size() < 1u << 20) {
        DWORD bytes = static_cast<DWORD>(expected.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_LOCAL_MACHINE, subkey, L"Path", RRF_RT_REG_SZ, nullptr, expected.data(),
                              &bytes);
        if (status == ERROR_MORE_DATA)
            expected.resize(expected.size() * 2);
    }
    expected.resize(status == ERROR_SUCCESS ? expected.find(L'\0') : 0);
    // A Wine prefix has been seen, once, without the value for a moment: that is the system's state,
    // not the reader's; the reader must still agree with it.
    if (expected.empty())
        GTEST_SKIP() << "this system has no machine Path (RegGetValueW status " << status << ")";
    const std::wstring machine = ReadRegistryPath(HKEY_LOCAL_MACHINE, subkey);
    EXPECT_EQ(machine, expected);
    EXPECT_THAT(Utf8(ToLower(machine)), ::testing::HasSubstr("system32"));
    EXPECT_EQ(machine.find(L'%'), std::wstring::npos) << "references are expanded";
}

using PathRefresh = SetupTest;

TEST_F(PathRefresh, RunAndProcessPathBecomeRegistryPathThenTheOldEntries) {
    UserPathGuard guard;
    ScratchKey machine;
    ScratchKey user;
    machine.Set(L"Path", REG_SZ, L"C:\\machine");
    user.Set(L"Path", REG_EXPAND_SZ, L"%SystemRoot%\\userbin");
    environment.erase(L"Path");
    environment[L"PATH"] = L"c:\\MACHINE;D:\\started-with";
    SetupWork work = Work();
    work.path_keys = RegistryPathKeys{HKEY_CURRENT_USER, machine.subkey(), HKEY_CURRENT_USER, user.subkey()};
    SetupRun run(work);
    RefreshPathFromRegistry(run);
    const std::wstring expected =
        L"C:\\machine;" + ExpandPercentVariables(L"%SystemRoot%") + L"\\userbin;D:\\started-with";
    ASSERT_EQ(work.environment.count(L"Path"), 1u);
    EXPECT_EQ(work.environment.find(L"Path")->second, expected);
    EXPECT_EQ(work.environment.find(L"Path")->first, L"PATH") << "the spelling stays";
    EXPECT_EQ(ExpandPercentVariables(L"%Path%"), expected);
}

TEST_F(PathRefresh, EmptyRegistryLeavesThePathAlone) {
    UserPathGuard guard;
    ScratchKey machine;
    ScratchKey user;
    environment[L"Path"] = L"D:\\a;;D:\\b";
    SetupWork work = Work();
    work.path_keys = RegistryPathKeys{HKEY_CURRENT_USER, machine.subkey(), HKEY_CURRENT_USER, user.subkey()};
    SetupRun run(work);
    RefreshPathFromRegistry(run);
    EXPECT_EQ(work.environment[L"Path"], L"D:\\a;;D:\\b");
}
