// The statements that make windows, graphics, hot spots, animations and scroll lists, the methods
// of those objects, and their properties.
#include "launcher/scroll_list.h"

#include "launcher/compound_file.h"
#include "launcher/interpreter.h"
#include "launcher/script_paths.h"
#include "launcher/script_window.h"

#include "platform/ansi.h"
#include "platform/vcl/classes.h"

#include <algorithm>

namespace launcher {

// Bounds-checked access. Any index outside 0..Count()-1, including the -1 of a list with no
// current item, throws EListError carrying the index.
TSprite* TScrollToList::Items(int i) const
{
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return items_[size_t(i)];
}

// Scales value by size/100, with integer division truncating toward zero. Example: 25 of 1366
// gives 34150 / 100 = 341, and -5 of 1000 gives -50.
int32_t PercentOf(int32_t value, int32_t size)
{
    // The product in 64 bits, its low 32 bits kept: the wrap of 32-bit arithmetic without its undefined behaviour.
    const auto product = int32_t(uint32_t(uint64_t(int64_t(value) * int64_t(size))));
    return product / 100;
}

namespace {

// ---- statements ---------------------------------------------------------------------------------

void NewGraphic(CommandCall& call)
{
    // NEWGRAPHIC name, parent. A window parent has its sprite view create the sprite, and a sprite
    // parent gets it as a child. Any other parent sets badArgument, and nothing is created.
    if (call.Count() != 2) {
        call.wrongCount = true;
        return;
    }
    TScriptValue parent = call.Arg(1);
    TSprite* sprite = nullptr;
    if (auto* window = parent.As<TWindow>())
        sprite = window->SpriteView->NewSprite();
    else if (auto* parentSprite = parent.As<TSprite>())
        sprite = parentSprite->NewChild();
    if (!sprite) {
        call.badArgument = true;
        return;
    }
    // The name is taken from args[0] as written, while the parent goes through Arg.
    sprite->Name = call.args[0];
    // The view keeps the sprite; the list only names it.
    call.interpreter.AddObject(sprite->Name, ScriptObjectPtr(sprite));
}

void NewWindow(CommandCall& call)
{
    // NEWWINDOW name. A name already in the interpreter's object list is refused with badArgument.
    // The window is registered before it is given a borderless style and full-screen bounds.
    if (call.Count() != 1) {
        call.wrongCount = true;
        return;
    }
    const std::string& name = call.args[0];
    if (call.interpreter.IndexOf(name) >= 0) {
        call.badArgument = true;
        return;
    }
    // The list releases the window when it is cleared.
    auto* window = new TWindow(Application, call.interpreter, name);
    call.interpreter.AddObject(name, ScriptObjectPtr(window));
    window->SetBorderStyle(bsNone);
    // Covers the whole screen from the origin. Scripts resize the window through the LEFT, TOP,
    // WIDTH and HEIGHT writers below.
    window->SetBounds(0, 0, Screen->Width(), Screen->Height());
}

void NewHotSpot(CommandCall& call)
{
    // NEWHOTSPOT name, colour, sprite. The hot spot is registered first. Each later check that
    // fails returns with the fields set so far, and the name is not checked for an existing entry.
    if (call.Count() != 3) {
        call.wrongCount = true;
        return;
    }
    auto created = std::make_unique<THotSpot>();
    created->Name = call.args[0];
    THotSpot* spot = &call.interpreter.AddObject(call.args[0], std::move(created));
    TScriptValue colour = call.Arg(1);
    if (!colour.IsNumber()) {
        call.badArgument = true;
        return;
    }
    spot->Color = uint32_t(colour.number);
    TScriptValue sprite = call.Arg(2);
    if (!sprite.As<TSprite>()) {
        call.badArgument = true;
        return;
    }
    spot->Sprite = sprite.object;
}

void NewAnimation(CommandCall& call)
{
    // NEWANIMATION name, sprite, mode, loop start, then frame and duration pairs. A count of at
    // least six requires one pair. A name already in use is refused, and the animation is
    // registered before the remaining checks.
    if (call.Count() < 6) {
        call.wrongCount = true;
        return;
    }
    const std::string& name = call.args[0];
    if (call.interpreter.IndexOf(name) >= 0) {
        call.badArgument = true;
        return;
    }
    auto created = std::make_unique<TScriptAnimation>();
    created->Name = name;
    TScriptAnimation* animation = &call.interpreter.AddObject(name, std::move(created));
    TScriptValue sprite = call.Arg(1);
    if (!sprite.As<TSprite>()) {
        call.badArgument = true;
        return;
    }
    animation->Sprite = sprite.object;
    TScriptValue mode = call.Arg(2);
    if (!mode.IsString()) {
        call.badArgument = true;
        return;
    }
    // The mode is matched case-insensitively and stored as its position: NONE 0, FORWARD 1,
    // BACKWARD 2, PINGPONG 3.
    const std::string upper = ansi::ToUpper(mode.text);
    static const char* const modes[] = {"NONE", "FORWARD", "BACKWARD", "PINGPONG"};
    auto found = std::find(std::begin(modes), std::end(modes), upper);
    if (found == std::end(modes)) {
        call.badArgument = true;
        return;
    }
    animation->Mode = uint8_t(found - std::begin(modes));
    TScriptValue loopStart = call.Arg(3);
    if (!loopStart.IsNumber()) {
        call.badArgument = true;
        return;
    }
    // Script numbers are 1-based and stored values are 0-based, so a loop start of 1 becomes 0.
    animation->LoopStart = int32_t(int64_t(loopStart.number) - 1);
    // Walks the pairs from argument 4 on, and an odd trailing argument is ignored. Example: with 7
    // arguments, one step is built from indices 4 and 5, and index 6 is left out.
    for (size_t i = 4; i + 1 < call.args.size(); i += 2) {
        // The step list grows by one before the step is filled, so SetFrame and SetDuration
        // address a step that exists.
        const int step = animation->StepCount();
        animation->SetStepCount(step + 1);
        TScriptValue frame = call.Arg(i);
        if (!frame.IsNumber()) {
            call.badArgument = true;
            return;
        }
        animation->SetFrame(step, int32_t(int64_t(frame.number) - 1));
        TScriptValue duration = call.Arg(i + 1);
        if (!duration.IsNumber()) {
            call.badArgument = true;
            return;
        }
        animation->SetDuration(step, duration.number);
    }
}

void NewScrollToList(CommandCall& call)
{
    // NEWSCROLLTOLIST name, container, items. The container must be a sprite, and at least one
    // item argument is required. Sprite items are appended in argument order. Non-sprites are
    // skipped, and badArgument is set once the list is built.
    if (call.Count() < 3) {
        call.wrongCount = true;
        return;
    }
    TScriptValue container = call.Arg(1);
    if (!container.As<TSprite>()) {
        call.badArgument = true;
        return;
    }
    auto created = std::make_unique<TScrollToList>();
    created->Name = call.args[0];
    created->Container = container.As<TSprite>();
    TScrollToList* list = &call.interpreter.AddObject(call.args[0], std::move(created));
    for (size_t i = 2; i < call.args.size(); ++i) {
        if (auto* item = call.Arg(i).As<TSprite>())
            list->AddItem(item);
        else
            call.badArgument = true; // reported after the rest was gone through
    }
}

// ---- window methods -----------------------------------------------------------------------------

void LoadShape(TWindow& window, CommandCall& call)
{
    // LOADSHAPE file. A wrong count or a non-string argument is ignored without a flag. A plain
    // path is read from disk; any other path is read from the named entry of its compound archive.
    // Load errors from TRegionData propagate before the shape is switched on.
    if (call.Count() != 1)
        return;
    TScriptValue file = call.Arg(0);
    if (!file.IsString())
        return;
    ScriptPath path = ResolveScriptPath(file.text);
    if (path.plain) {
        window.FormShaper.RegionData().LoadFromFile(path.path);
    } else {
        TCompoundReaderStream stream(path.archive, path.path);
        window.FormShaper.RegionData().LoadFromStream(stream);
    }
    // If the shaper is already active, the load's OnChange has already applied the new region, and
    // this call changes nothing.
    window.FormShaper.SetActive(true);
}

void RegisterWindowMethods(CommandTable& table)
{
    // Centres the window on the screen with integer halving and keeps its size. Any argument makes
    // the call a no-op.
    table.AddMethod<TWindow>("CENTER", [](TWindow& w, CommandCall& call) {
        if (call.Count() != 0)
            return;
        w.SetBounds((Screen->Width() - w.Width()) / 2, (Screen->Height() - w.Height()) / 2, w.Width(), w.Height());
    });
    table.AddMethod<TWindow>("DRAG", [](TWindow& w, CommandCall& call) {
        if (call.Count() != 0)
            return;
        // Mouse capture is released first so that the system move loop can take the mouse.
        ReleaseCapture();
        // The move starts from where the mouse is, as for a command chosen with the mouse.
        POINT p{};
        GetCursorPos(&p);
        // The coordinates are packed as 16-bit words, so each keeps only its low 16 bits.
        SendMessage(w.Handle(), WM_SYSCOMMAND, 61458, MAKELPARAM(WORD(p.x), WORD(p.y)));
    });
    // These four methods ignore their arguments and never flag a wrong count.
    table.AddMethod<TWindow>("SHOW", [](TWindow& w, CommandCall&) { w.Show(); });
    table.AddMethod<TWindow>("HIDE", [](TWindow& w, CommandCall&) { w.Hide(); });
    table.AddMethod<TWindow>("SHOWMODAL", [](TWindow& w, CommandCall&) { w.Hide(); });
    table.AddMethod<TWindow>("POSHHIDE", [](TWindow& w, CommandCall&) { w.PoshHide(); });
    table.AddMethod<TWindow>("LOADSHAPE", LoadShape);
}

// ---- sprite methods -----------------------------------------------------------------------------

void LoadSlots(TSprite& sprite, CommandCall& call, TSprite::Slot kind)
{
    // Shared by LOADFRAME, LOADMASK and LOADHOTSPOT: a 1-based first slot, then one file per
    // following slot. Example: LOADFRAME 3, "a.bmp", "b.jpg" fills slots 2 and 3. A first argument
    // that is not a number ends the call quietly. A non-string file is skipped but still uses up
    // its slot.
    if (call.Count() < 2) {
        call.wrongCount = true;
        return;
    }
    TScriptValue first = call.Arg(0);
    if (!first.IsNumber())
        return;
    int64_t slot = int64_t(first.number) - 1;
    for (size_t i = 1; i < call.args.size(); ++i, ++slot) {
        TScriptValue file = call.Arg(i);
        if (!file.IsString())
            continue;
        // Very large script slot numbers are clamped into the int range instead of wrapping.
        const int index = int(std::clamp<int64_t>(slot, INT32_MIN, INT32_MAX));
        ScriptPath path = ResolveScriptPath(file.text);
        if (path.plain) {
            sprite.LoadFromFile(kind, index, path.path);
            continue;
        }
        TCompoundReaderStream stream(path.archive, path.path);
        const std::string upper = ansi::ToUpper(path.path);
        // Archive entries ending in .JPG, in any case, are read as JPEG, and all others as BMP.
        if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".JPG") == 0)
            sprite.LoadFromJPEGStream(kind, index, stream);
        else
            sprite.LoadFromBMPStream(kind, index, stream);
    }
}

void Scroll(TSprite& sprite, CommandCall& call)
{
    // SCROLL dx, dy, optional time. Offsets are clamped between size minus frame size and 0.
    // Example: width 100, frame width 300, ScrollX -150 and dx -100 give -250, which is clamped to
    // -200. Arguments that are not numbers end the call quietly.
    if (call.Count() != 2 && call.Count() != 3) {
        call.wrongCount = true;
        return;
    }
    TScriptValue dx = call.Arg(0), dy = call.Arg(1);
    TScriptValue t = call.Count() == 3 ? call.Arg(2) : TScriptValue::Number(0);
    if (!dx.IsNumber() || !dy.IsNumber() || !t.IsNumber())
        return;
    auto clampScroll = [](int64_t v, int64_t minimum) { return int32_t(v < minimum ? minimum : v > 0 ? 0 : v); };
    const int32_t x = clampScroll(int64_t(sprite.ScrollX()) + dx.number, int64_t(sprite.Width()) - sprite.FrameWidth());
    const int32_t y =
        clampScroll(int64_t(sprite.ScrollY()) + dy.number, int64_t(sprite.Height()) - sprite.FrameHeight());
    // A time of 0 jumps at once. Otherwise a scroll is started that ends at MasterTime plus time.
    // A timed request made while a scroll is running is dropped.
    if (t.number == 0) {
        sprite.SetScrollX(x);
        sprite.SetScrollY(y);
    } else if (!sprite.ScrollRunning()) {
        sprite.StartScroll(x, y, sprite.View().MasterTime() + t.number);
    }
}

void RegisterSpriteMethods(CommandTable& table)
{
    table.AddMethod<TSprite>("LOADFRAME", [](TSprite& s, CommandCall& c) { LoadSlots(s, c, TSprite::Slot::frame); });
    table.AddMethod<TSprite>("LOADMASK", [](TSprite& s, CommandCall& c) { LoadSlots(s, c, TSprite::Slot::mask); });
    table.AddMethod<TSprite>("LOADHOTSPOT",
                             [](TSprite& s, CommandCall& c) { LoadSlots(s, c, TSprite::Slot::hotSpot); });
    // PLAYANIMATION animation. The interpreter's object list owns the animation, and the playback
    // only points at it.
    table.AddMethod<TSprite>("PLAYANIMATION", [](TSprite& s, CommandCall& call) {
        if (call.Count() != 1) {
            call.wrongCount = true;
            return;
        }
        auto* animation = call.Arg(0).As<TScriptAnimation>();
        if (!animation) {
            call.badArgument = true;
            return;
        }
        s.Playback().Animation = animation;
        s.PlayAnimation();
    });
    // Unlike the window methods, the sprite methods flag a wrong count.
    table.AddMethod<TSprite>("STOPANIMATION", [](TSprite& s, CommandCall& call) {
        if (call.Count() != 0) {
            call.wrongCount = true;
            return;
        }
        s.StopAnimation();
    });
    table.AddMethod<TSprite>("SCROLL", Scroll);
}

// ---- scroll list methods ------------------------------------------------------------------------

void MoveList(TScrollToList& list, CommandCall& call, int32_t target, size_t timeArg)
{
    // Centres item target in the container by shifting every item by the same offset, either at
    // once or as a motion ending at now plus t. The optional time argument is checked first. An
    // out-of-range target, or the current item, is then ignored.
    int64_t t = 0;
    if (call.args.size() > timeArg) {
        TScriptValue time = call.Arg(timeArg);
        if (!time.IsNumber()) {
            call.badArgument = true;
            return;
        }
        t = time.number;
    }
    // Out of range includes -1 and any index of an empty list, so LAST on an empty list does
    // nothing.
    if (target < 0 || target >= list.Count() || target == list.Current)
        return;
    const int32_t old = list.Current;
    list.Current = target;
    TSprite* s = list.Items(target);
    TSprite* k = list.Container;
    // This offset puts the target's centre on the container's centre. Example: container width 400
    // and a target of width 100 at left 500 give dx = 200 - 50 - 500 = -350, so the target moves
    // to 150.
    const int64_t dx = int64_t(k->Width() / 2) - s->Width() / 2 - s->Left();
    const int64_t dy = int64_t(k->Height() / 2) - s->Height() / 2 - s->Top();
    // All item motions share one end time, taken from the target sprite's view.
    const int64_t now = s->View().MasterTime();
    for (int i = 0; i < list.Count(); ++i) {
        TSprite* item = list.Items(i);
        const auto left = int32_t(int64_t(item->Left()) + dx), top = int32_t(int64_t(item->Top()) + dy);
        if (t == 0) {
            item->SetLeft(left);
            item->SetTop(top);
        } else {
            item->StartMotion(left, top, item->Width(), item->Height(), now + t, true, false);
        }
    }
    // The event "<list name>_Change" fires only when there was a current item before, and only
    // when WindowOf finds a window for the target.
    if (old != -1)
        if (TWindow* window = WindowOf(*s))
            window->FireEvent(list.Name + "_Change", false);
}

void RegisterScrollListMethods(CommandTable& table)
{
    // FIRST, LAST, NEXT and PREVIOUS take an optional time as their first argument. With no
    // current item, NEXT and PREVIOUS both go to item 0. At the ends the target equals Current, so
    // MoveList ignores it.
    table.AddMethod<TScrollToList>("FIRST", [](TScrollToList& l, CommandCall& c) { MoveList(l, c, 0, 0); });
    table.AddMethod<TScrollToList>("LAST", [](TScrollToList& l, CommandCall& c) { MoveList(l, c, l.Count() - 1, 0); });
    table.AddMethod<TScrollToList>("NEXT", [](TScrollToList& l, CommandCall& c) {
        MoveList(l, c, l.Current == -1 ? 0 : std::min(l.Current + 1, l.Count() - 1), 0);
    });
    table.AddMethod<TScrollToList>("PREVIOUS", [](TScrollToList& l, CommandCall& c) {
        MoveList(l, c, l.Current == -1 ? 0 : std::max(l.Current - 1, 0), 0);
    });
    // SCROLLTO item, optional time. The item is a 1-based number or a sprite. A sprite not in the
    // list resolves to the current item, which MoveList ignores.
    table.AddMethod<TScrollToList>("SCROLLTO", [](TScrollToList& l, CommandCall& call) {
        if (call.Count() < 1) {
            call.wrongCount = true;
            return;
        }
        TScriptValue item = call.Arg(0);
        int32_t target;
        if (item.IsNumber()) {
            target = int32_t(int64_t(item.number) - 1);
        } else if (auto* sprite = item.As<TSprite>()) {
            target = l.Current;
            for (int i = 0; i < l.Count(); ++i)
                if (l.Items(i) == sprite) {
                    target = i;
                    break;
                }
        } else {
            call.badArgument = true;
            return;
        }
        MoveList(l, call, target, 1);
    });
}

} // namespace

void RegisterSceneCommands(CommandTable& table)
{
    table.AddStatement("NEWGRAPHIC", NewGraphic);
    table.AddStatement("NEWWINDOW", NewWindow);
    table.AddStatement("NEWHOTSPOT", NewHotSpot);
    table.AddStatement("NEWANIMATION", NewAnimation);
    table.AddStatement("NEWSCROLLTOLIST", NewScrollToList);
    RegisterWindowMethods(table);
    RegisterSpriteMethods(table);
    RegisterScrollListMethods(table);
}

// ---- properties ---------------------------------------------------------------------------------

void RegisterSceneProperties(PropertyTable& table)
{
    using Kind = TScriptValue::Kind;
    using V = TScriptValue;
    // Booleans read back as 1 or 0, and the writers below treat any non-zero number as true.
    auto flag = [](bool b) { return V::Number(b ? 1 : 0); };

    // Windows.
    table.AddReader<TWindow>("LEFT", [](TWindow& w) { return V::Number(w.Left()); });
    table.AddReader<TWindow>("TOP", [](TWindow& w) { return V::Number(w.Top()); });
    table.AddReader<TWindow>("WIDTH", [](TWindow& w) { return V::Number(w.Width()); });
    table.AddReader<TWindow>("HEIGHT", [](TWindow& w) { return V::Number(w.Height()); });
    table.AddReader<TWindow>("VISIBLE", [flag](TWindow& w) { return flag(w.Visible()); });
    table.AddReader<TWindow>("ENABLED", [flag](TWindow& w) { return flag(w.Enabled()); });
    table.AddReader<TWindow>("STAYONTOP", [flag](TWindow& w) { return flag(w.FormStyle() == fsStayOnTop); });
    table.AddReader<TWindow>("COLOR", [](TWindow& w) { return V::Number(int32_t(w.SpriteView->Color())); });
    table.AddReader<TWindow>("CLOSEAFTER", [](TWindow& w) { return V::Number(w.CloseAfter()); });

    using WindowWrite = std::function<bool(TWindow&, const PropertyWrite&)>;
    // Registers a writer for number values only. It converts the number to int32_t, calls the
    // setter and always reports success. A string assigned to these names finds no writer.
    auto windowWriter = [&table](const char* name, std::function<void(TWindow&, int32_t)> set) {
        table.AddWriter<TWindow>(name, Kind::Number, WindowWrite([set](TWindow& w, const PropertyWrite& p) {
                                     set(w, p.value.number);
                                     return true;
                                 }));
    };
    windowWriter("VISIBLE", [](TWindow& w, int32_t v) { w.SetVisible(v != 0); });
    windowWriter("LEFT", [](TWindow& w, int32_t v) { w.SetLeft(v); });
    windowWriter("TOP", [](TWindow& w, int32_t v) { w.SetTop(v); });
    windowWriter("WIDTH", [](TWindow& w, int32_t v) { w.SetWidth(v); });
    windowWriter("HEIGHT", [](TWindow& w, int32_t v) { w.SetHeight(v); });
    // The percentage writers set pixels. On a 1920-pixel screen, LEFTASPERCENTAGEOFSCREENWIDTH 50
    // sets Left to 960, and reading LEFT then returns 960.
    windowWriter("LEFTASPERCENTAGEOFSCREENWIDTH",
                 [](TWindow& w, int32_t v) { w.SetLeft(PercentOf(v, Screen->Width())); });
    windowWriter("TOPASPERCENTAGEOFSCREENHEIGHT",
                 [](TWindow& w, int32_t v) { w.SetTop(PercentOf(v, Screen->Height())); });
    windowWriter("WIDTHASPERCENTAGEOFSCREENWIDTH",
                 [](TWindow& w, int32_t v) { w.SetWidth(PercentOf(v, Screen->Width())); });
    windowWriter("HEIGHTASPERCENTAGEOFSCREENHEIGHT",
                 [](TWindow& w, int32_t v) { w.SetHeight(PercentOf(v, Screen->Height())); });
    // Colours pass through as the raw 32-bit value, and COLOR reads that value back as a signed
    // number.
    windowWriter("COLOR", [](TWindow& w, int32_t v) { w.SpriteView->SetColor(COLORREF(uint32_t(v))); });
    windowWriter("CLOSEAFTER", [](TWindow& w, int32_t v) { w.SetCloseAfter(v); });
    windowWriter("ENABLED", [](TWindow& w, int32_t v) { w.SetEnabled(v != 0); });
    windowWriter("STAYONTOP", [](TWindow& w, int32_t v) { w.SetFormStyle(v != 0 ? fsStayOnTop : fsNormal); });

    // Sprites.
    table.AddReader<TSprite>("LEFT", [](TSprite& s) { return V::Number(s.Left()); });
    table.AddReader<TSprite>("TOP", [](TSprite& s) { return V::Number(s.Top()); });
    table.AddReader<TSprite>("WIDTH", [](TSprite& s) { return V::Number(s.Width()); });
    table.AddReader<TSprite>("HEIGHT", [](TSprite& s) { return V::Number(s.Height()); });
    table.AddReader<TSprite>("ZORDER", [](TSprite& s) { return V::Number(s.ZOrder()); });
    table.AddReader<TSprite>("FRAMEWIDTH", [](TSprite& s) { return V::Number(s.FrameWidth()); });
    table.AddReader<TSprite>("FRAMEHEIGHT", [](TSprite& s) { return V::Number(s.FrameHeight()); });
    // Frames are 1-based in scripts. CURRENTFRAME reads back the stored frame plus one, and
    // writing 1 to FRAME or CURRENTFRAME selects frame 0.
    table.AddReader<TSprite>("CURRENTFRAME",
                             [](TSprite& s) { return V::Number(int32_t(int64_t(s.CurrentFrame()) + 1)); });
    table.AddReader<TSprite>("COLOR", [](TSprite& s) { return V::Number(int32_t(s.Color())); });
    table.AddReader<TSprite>("VISIBLE", [flag](TSprite& s) { return flag(s.Visible()); });
    table.AddReader<TSprite>("TRANSPARENT", [flag](TSprite& s) { return flag(s.Transparent()); });
    table.AddReader<TSprite>("STRETCH", [flag](TSprite& s) { return flag(s.Stretch()); });
    table.AddReader<TSprite>("SINGLEMASK", [flag](TSprite& s) { return flag(s.SingleMask); });
    table.AddReader<TSprite>("SINGLEHOTSPOT", [flag](TSprite& s) { return flag(s.SingleHotSpot); });
    table.AddReader<TSprite>("CLICKREPEATTIME", [](TSprite& s) { return V::Number(s.ClickRepeatTime); });

    using SpriteWrite = std::function<bool(TSprite&, const PropertyWrite&)>;
    auto spriteWriter = [&table](const char* name, std::function<void(TSprite&, int32_t)> set) {
        table.AddWriter<TSprite>(name, Kind::Number, SpriteWrite([set](TSprite& s, const PropertyWrite& p) {
                                     set(s, p.value.number);
                                     return true;
                                 }));
    };
    spriteWriter("VISIBLE", [](TSprite& s, int32_t v) { s.SetVisible(v != 0); });
    spriteWriter("TRANSPARENT", [](TSprite& s, int32_t v) { s.SetTransparent(v != 0); });
    spriteWriter("STRETCH", [](TSprite& s, int32_t v) { s.SetStretch(v != 0); });
    spriteWriter("FRAME", [](TSprite& s, int32_t v) { s.SetCurrentFrame(int32_t(int64_t(v) - 1)); });
    spriteWriter("CURRENTFRAME", [](TSprite& s, int32_t v) { s.SetCurrentFrame(int32_t(int64_t(v) - 1)); });
    spriteWriter("LEFT", [](TSprite& s, int32_t v) { s.SetLeft(v); });
    spriteWriter("TOP", [](TSprite& s, int32_t v) { s.SetTop(v); });
    spriteWriter("WIDTH", [](TSprite& s, int32_t v) { s.SetWidth(v); });
    spriteWriter("HEIGHT", [](TSprite& s, int32_t v) { s.SetHeight(v); });
    spriteWriter("FRAMEWIDTH", [](TSprite& s, int32_t v) { s.SetFrameWidth(v); });
    spriteWriter("FRAMEHEIGHT", [](TSprite& s, int32_t v) { s.SetFrameHeight(v); });
    spriteWriter("COLOR", [](TSprite& s, int32_t v) { s.SetColor(COLORREF(uint32_t(v))); });
    spriteWriter("ZORDER", [](TSprite& s, int32_t v) { s.SetZOrder(v); });
    spriteWriter("SINGLEMASK", [](TSprite& s, int32_t v) { s.SingleMask = v != 0; });
    spriteWriter("SINGLEHOTSPOT", [](TSprite& s, int32_t v) { s.SingleHotSpot = v != 0; });
    spriteWriter("CLICKREPEATTIME", [](TSprite& s, int32_t v) { s.ClickRepeatTime = v; });

    // Scroll lists.
    table.AddReader<TScrollToList>(
        "CURRENT", [](TScrollToList& l) { return V::Object(l.Items(l.Current == -1 ? 0 : l.Current)); });
    table.AddReader<TScrollToList>("CURRENTNO", [](TScrollToList& l) { return V::Number(l.Current + 1); });
}

} // namespace launcher
