#include "desktop/X11.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace desktop::x11 {

static xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

// Motif hints: what the window manager may do with the window (functions) and
// what its frame shows (decorations).
static void setMotifHints(QWidget* window, std::uint32_t functions)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // flags, functions, decorations, input mode, status
    constexpr std::uint32_t HintsFunctions = 1, HintsDecorations = 2;
    constexpr std::uint32_t DecorBorder = 2, DecorTitle = 8;
    const std::array<std::uint32_t, 5> hints{HintsFunctions | HintsDecorations, functions, DecorBorder | DecorTitle, 0,
                                             0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif, motif, 32,
                        std::uint32_t(hints.size()), hints.data());
    xcb_flush(c);
}

constexpr std::uint32_t FunctionMove = 4, FunctionClose = 32;

void titleWithoutButtons(QWidget* window)
{
    setMotifHints(window, FunctionMove);
}

void titleWithCloseOnly(QWidget* window)
{
    setMotifHints(window, FunctionMove | FunctionClose);
}

void setTitleProperties(QWidget* window, const QString& title)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const QByteArray utf8 = title.toUtf8();
    const QByteArray latin1 = title.toLatin1();
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_atom_t utf8String = atom(c, "UTF8_STRING");
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, name), utf8String, 8, std::uint32_t(utf8.size()),
                            utf8.constData());
    for (xcb_atom_t a : {xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_WM_ICON_NAME)})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a, XCB_ATOM_STRING, 8, std::uint32_t(latin1.size()),
                            latin1.constData());
    xcb_flush(c);
}

QByteArray windowClass(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
    const auto cookie =
        xcb_get_property(c, 0, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

static std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, std::uint32_t most);

// The window manager's own name for itself (_NET_WM_NAME of the window it
// names on the root window); empty when none runs.
static QByteArray windowManagerName(xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<std::uint32_t> check =
        cardinals(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.empty())
        return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, check[0], atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 64), nullptr);
    QByteArray name;
    if (reply)
        name =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

// The window's WM_STATE: 0 withdrawn (or none), 1 normal, 3 iconic.
static std::uint32_t wmState(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t state = atom(c, "WM_STATE");
    const std::vector<std::uint32_t> values = cardinals(c, window, state, state, 1);
    return values.empty() ? 0 : values[0];
}

// Has the window manager take a mapped window anew, in the state it had
// (shown or iconified), where it stood: the window is withdrawn (ICCCM's
// unmap with its synthetic notice), the manager waited for to let it go, and
// the window mapped again. Up to a second when the manager does not answer.
static void remanage(xcb_connection_t* c, xcb_window_t window)
{
    const std::uint32_t before = wmState(c, window);
    if (before == 0)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_unmap_window(c, window);
    xcb_unmap_notify_event_t notice{};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = root;
    notice.window = window;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&notice));
    xcb_flush(c);
    QDeadlineTimer deadline(1000);
    while (wmState(c, window) != 0 && !deadline.hasExpired())
        QThread::msleep(2);
    // The state to come back in (WM_HINTS' initial state), the rest of the
    // hints as Qt wrote them.
    std::vector<std::uint32_t> hints = cardinals(c, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    hints.resize(9, 0);
    constexpr std::uint32_t StateHint = 2;
    hints[0] |= StateHint;
    hints[2] = before;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        std::uint32_t(hints.size()), hints.data());
    xcb_map_window(c, window);
    xcb_flush(c);
}

void setWindowClass(QWidget* window, const QByteArray& instanceAndClass)
{
    xcb_connection_t* c = connection();
    if (!c || !window || instanceAndClass.isEmpty())
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(instanceAndClass.size()), instanceAndClass.constData());
    xcb_flush(c);
    // xfwm4 reads a window's class only when it takes the window, and names
    // the window by it in Alt+Tab: a shown window is taken anew there.
    if (window->isVisible() && windowManagerName(c) == "Xfwm4")
        remanage(c, w);
}

void keepOffTaskbar(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> skip{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (!window->isVisible()) {
        xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, std::uint32_t(skip.size()),
                            skip.data());
        xcb_flush(c);
        return;
    }
    // A mapped window's states are the window manager's: it is asked.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = state;
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = skip[0];
    event.data.data32[2] = skip[1];
    event.data.data32[3] = 1;  // from a normal program
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

bool requestDetectableAutoRepeat()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // Qt has set up XKB on its connection already; asking again is harmless
    // and makes sure the extension answers this client.
    xcb_xkb_use_extension_reply_t* use =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported)
        return false;
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
    const bool on = reply && (reply->value & flag);
    std::free(reply);
    return on;
}

std::optional<bool> isIconic(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), wmState, wmState, 0, 1), nullptr);
    // No WM_STATE at all (no window manager, or one that does not set it):
    // nobody has hidden the window.
    std::optional<bool> iconic = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        constexpr std::uint32_t IconicState = 3;
        iconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == IconicState;
    }
    std::free(reply);
    return iconic;
}

// The 32-bit values of a window's property of a type; empty when it has none.
static std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, std::uint32_t most)
{
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, most), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool activateWindowOfProcess(qint64 pid)
{
    xcb_connection_t* c = connection();
    if (!c || pid <= 0)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t transientFor = atom(c, "WM_TRANSIENT_FOR");
    for (const std::uint32_t window : cardinals(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)) {
        const std::vector<std::uint32_t> owner = cardinals(c, window, pidAtom, XCB_ATOM_CARDINAL, 1);
        if (owner.empty() || qint64(owner[0]) != pid)
            continue;
        if (!cardinals(c, window, transientFor, XCB_ATOM_WINDOW, 1).empty())
            continue;  // a dialog: the window it belongs to is the one
        // As a pager asks (source 2), which window managers honour without
        // a user time of their own.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        return true;
    }
    return false;
}

void flush()
{
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

std::optional<std::pair<int, int>> keyboardRepeat()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    xcb_xkb_get_controls_reply_t* reply =
        xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!reply)
        return std::nullopt;
    const std::pair<int, int> repeat{reply->repeatDelay, reply->repeatInterval};
    std::free(reply);
    if (repeat.first <= 0 || repeat.second <= 0)
        return std::nullopt;
    return repeat;
}

}  // namespace desktop::x11
