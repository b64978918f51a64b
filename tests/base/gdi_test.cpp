/*
 * Checks that the owners of GDI objects, device contexts and kernel handles release what they hold
 * when they are destroyed, and that a selection is undone at the end of its scope. Each test keeps
 * the raw handle beside its owner and asks Windows whether it still names an object. The inner
 * braces fix the moment of destruction, so the question can be put before and after it.
 */
#include <windows.h>

#include <utility>

#include <gtest/gtest.h>

#include "base/gdi_win.h"
#include "base/handles_win.h"

namespace {

// GetObjectType gives 0 for a handle that no longer names a GDI object.
bool IsGdiObject(HGDIOBJ object) {
    return GetObjectType(object) != 0;
}

TEST(GdiOwners, AnOwnedObjectIsDeletedOnceWhenItsOwnerGoes) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(IsGdiObject(brush));
    {
        OwnedBrush owner(brush);
        OwnedBrush moved(std::move(owner));
        // The source of a move must end up empty, or both destructors would delete the same brush.
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.Get(), brush);
        EXPECT_TRUE(IsGdiObject(brush));
    }
    EXPECT_FALSE(IsGdiObject(brush));
}

TEST(GdiOwners, ResetDeletesTheOldObjectAndKeepsTheNew) {
    HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
    OwnedBrush owner(first);
    owner.Reset(second);
    EXPECT_FALSE(IsGdiObject(first));
    EXPECT_TRUE(IsGdiObject(second));
    HBRUSH released = owner.Release();
    EXPECT_EQ(released, second);
    owner.Reset();
    EXPECT_TRUE(IsGdiObject(second));  // released: no longer the owner's to delete
    // Release handed the brush back to the test, which now has to delete it.
    DeleteObject(second);
}

TEST(GdiOwners, SelectGuardPutsBackWhatItReplaced) {
    WindowDC screen(nullptr);
    ASSERT_TRUE(screen);
    MemoryDC memory(screen.Get());
    ASSERT_TRUE(memory);
    // A new memory DC already has a small default bitmap selected; this is the one the guard must
    // put back.
    const HGDIOBJ original = GetCurrentObject(memory.Get(), OBJ_BITMAP);
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), 4, 4));
    ASSERT_TRUE(bitmap);
    {
        // The guard's scope lies inside the bitmap's, so the bitmap is out of the DC before its
        // owner deletes it.
        SelectGuard selected(memory.Get(), bitmap.Get());
        EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_BITMAP), bitmap.Get());
    }
    EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_BITMAP), original);
}

TEST(GdiOwners, MemoryDCIsDeletedWhenItsOwnerGoes) {
    WindowDC screen(nullptr);
    HDC dc = nullptr;
    {
        MemoryDC memory(screen.Get());
        dc = memory.Get();
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(HandleOwners, OwnedHandleClosesOnceAndTreatsBothNullsAsNothing) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        OwnedHandle owner(event);
        OwnedHandle moved(std::move(owner));
        EXPECT_FALSE(owner.Valid());
        EXPECT_TRUE(moved.Valid());
        DWORD flags = 0;
        // This call succeeds only for an open handle, so the move has not closed the event.
        EXPECT_TRUE(GetHandleInformation(event, &flags));
    }
    DWORD flags = 0;
    // Asked right after the close, because Windows may give a freed handle value to a new object.
    EXPECT_FALSE(GetHandleInformation(event, &flags));
    // Win32 calls report failure with either value: CreateFileW with INVALID_HANDLE_VALUE,
    // CreateEventW with null.
    EXPECT_FALSE(OwnedHandle(INVALID_HANDLE_VALUE).Valid());
    EXPECT_FALSE(OwnedHandle(nullptr).Valid());
}

}  // namespace
