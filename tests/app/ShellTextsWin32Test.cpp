// The status-bar texts, the default keyboard table with its merged keys,
// and the access keys of the program's menus.
#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/DefaultAcceleratorsWin32.h"
#include "app/MergedKeys.h"
#include "app/StatusTextsWin32.h"
#include "resources/resource.h"

namespace {

std::string Text(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), static_cast<size_t>(s.GetLength())) : std::string();
}

TEST(StatusTextsTest, PointerAndSizeAndZoom)
{
    EXPECT_EQ("X:  12 Y:3456", Text(FormatPointerText(true, 12, 3456)));
    // A pointer left of the canvas shows its negative position.
    EXPECT_EQ("X:  -5 Y:   0", Text(FormatPointerText(true, -5, 0)));
    EXPECT_EQ("X:---- Y:----", Text(FormatPointerText(false, 1, 1)));

    EXPECT_EQ(" 512 x  512", Text(FormatSizeText(512, 512)));
    // A 1 x 1 selection.
    EXPECT_EQ("   1 x    1", Text(FormatSizeText(1, 1)));
    EXPECT_EQ("---- x ----", Text(FormatSizeText(0, 0)));
    EXPECT_EQ("---- x   20", Text(FormatSizeText(-3, 20)));
    EXPECT_EQ("  20 x ----", Text(FormatSizeText(20, 0)));

    EXPECT_EQ("1600%", Text(FormatZoomText(1600)));
    EXPECT_EQ("  10%", Text(FormatZoomText(10)));
    EXPECT_EQ("----%", Text(FormatZoomText(0)));
}

TEST(StatusTextsTest, PixelIsReadOverBlack)
{
    EXPECT_EQ("R:--- G:--- B:--- H:--- S:--- V:---", Text(FormatPixelText(nullptr)));
    struct Case {
        TQColor64 pixel;
        const char* text;
    } cases[] = {
        {{65280, 0, 0, 65280}, "R:255 G:  0 B:  0 H:  0 S:255 V:255"},
        {{0, 0, 65280, 65280}, "R:  0 G:  0 B:255 H:240 S:255 V:255"},
        {{32768, 32768, 32768, 65280}, "R:128 G:128 B:128 H:  0 S:  0 V:128"},
        // A fully transparent pixel reads as black.
        {{65280, 65280, 65280, 0}, "R:  0 G:  0 B:  0 H:  0 S:  0 V:  0"},
        // Half covered white: (65280 x 32640 / 65280 + 127) >> 8 = 127.
        {{65280, 65280, 65280, 32640}, "R:127 G:127 B:127 H:  0 S:  0 V:127"},
        {{65280, 0, 65280, 65280}, "R:255 G:  0 B:255 H:300 S:255 V:255"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, Text(FormatPixelText(&c.pixel)));
}

TEST(DefaultAcceleratorsTest, NinetyNineEntriesMergeIntoNinetySixKeys)
{
    const ACCEL* defaults = GetDefaultAccelerators();
    std::vector<ACCEL> working(defaults, defaults + kDefaultAcceleratorCount);
    for (const ACCEL& a : working) EXPECT_EQ(FVIRTKEY | FNOINVERT, a.fVirt & (FVIRTKEY | FNOINVERT));
    EXPECT_EQ(32773, working[0].cmd);
    EXPECT_EQ(152, working[98].cmd);

    MergedKeyTable table;
    const int32_t count = table.Build(working.data(), kDefaultAcceleratorCount);
    ASSERT_EQ(96, count);
    ASSERT_EQ(3, table.GetGroupCount());
    // Insert: fill (edit) before insert point (path); Delete: erase before
    // delete point; Ctrl+D: deselect before the path deselect.
    const uint16_t expected[3][2] = {{32882, 33040}, {32881, 33028}, {32817, 33211}};
    const WORD keys[3] = {VK_INSERT, VK_DELETE, 'D'};
    for (int32_t g = 0; g < 3; ++g) {
        ASSERT_EQ(2, table.GetCandidateCount(g));
        EXPECT_EQ(expected[g][0], table.GetCandidate(g, 0));
        EXPECT_EQ(expected[g][1], table.GetCandidate(g, 1));
        int32_t found = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (working[i].cmd == 0xC000 + g) {
                ++found;
                EXPECT_EQ(keys[g], working[i].key);
            }
        }
        EXPECT_EQ(1, found);
    }
}

} // namespace

namespace {

// The items of a popup and, recursively, of its popups.
struct MenuItemText {
    std::wstring popup;  // the popup's own text ("" for the bar)
    std::wstring text;
};

void CollectPopup(HMENU menu, const std::wstring& name, std::vector<std::vector<MenuItemText>>* popups)
{
    std::vector<MenuItemText> items;
    const int32_t count = GetMenuItemCount(menu);
    for (int32_t i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        if (text[0] == 0) continue;  // a separator
        std::wstring item(text);
        const size_t tab = item.find(L'\t');
        if (tab != std::wstring::npos) item.resize(tab);
        items.push_back(MenuItemText{name, item});
        HMENU sub = GetSubMenu(menu, i);
        if (sub) CollectPopup(sub, item, popups);
    }
    popups->push_back(items);
}

// The access key of a text ('&' then the key), 0 for none.
wchar_t AccessKey(const std::wstring& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'&' && text[i + 1] != L'&') return static_cast<wchar_t>(towupper(text[i + 1]));
        if (text[i] == L'&') ++i;
    }
    return 0;
}

} // namespace

// One access key per item in each popup of both menus, and none written
// as a bare "(X)". A few pairs share a key because the menu texts given for
// the program say so; those, and only those, are allowed.
TEST(MenuAccessKeysTest, EachPopupGivesEveryItemItsOwnKey)
{
    const std::set<std::wstring> shared = {
        L"編集(&E)/C",  // コピー(&C), キャンバス色の設定(&C)
        L"レイヤー(&L)/N",  // 拡張レイヤーを追加(&N), レイヤー名を変更(&N)
        L"パス(&P)/R",  // 方向点(&R), 方向を逆転(&R)
        L"表示(&V)/O",  // ウィンドウの表示／非表示(&O), ズームアウト(&O)
        L"筆圧(&P)/N",  // 変更しない(&N), 次の制御点側(&N)
        L"塗りつぶし(&F)/I",  // タイル(背景色)(&I), ブラシの内側(&I)
    };
    for (int32_t id : {IDR_MENU_FRAME, IDR_MENU_DOCUMENT}) {
        HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
        ASSERT_NE(nullptr, menu) << id;
        std::vector<std::vector<MenuItemText>> popups;
        CollectPopup(menu, L"", &popups);
        DestroyMenu(menu);
        for (const std::vector<MenuItemText>& items : popups) {
            std::map<wchar_t, std::vector<std::wstring>> byKey;
            for (const MenuItemText& item : items) {
                const wchar_t key = AccessKey(item.text);
                const size_t open = item.text.rfind(L'(');
                const bool bracketed = open != std::wstring::npos && open + 2 < item.text.size() &&
                                       item.text[open + 2] == L')';
                EXPECT_FALSE(key == 0 && bracketed) << "menu " << id << ": a key without its ampersand";
                if (key != 0) byKey[key].push_back(item.text);
            }
            for (const auto& entry : byKey) {
                if (entry.second.size() < 2) continue;
                const std::wstring name = items.front().popup + L"/" + std::wstring(1, entry.first);
                EXPECT_TRUE(shared.count(name) == 1 && entry.second.size() == 2)
                    << "menu " << id << ": key " << static_cast<char>(entry.first) << " on "
                    << entry.second.size() << " items of one popup";
            }
        }
    }
}
