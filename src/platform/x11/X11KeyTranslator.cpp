#include "platform/x11/X11KeyTranslator.h"

#include "platform/x11/XcbXkb.h"

#include <QChar>
#include <QStringDecoder>
#include <array>
#include <cstdlib>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace qv::x11 {

namespace {

// What every XKB event starts with.
struct XkbEventHeader {
    quint8 responseType;
    quint8 xkbType;
    quint16 sequence;
    xcb_timestamp_t time;
    quint8 deviceId;
};

bool SelectEvents(xcb_connection_t* connection, qint32 device) {
    constexpr quint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                               XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    // The parts of a keymap that change what a key types.
    constexpr quint16 mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    constexpr quint16 newKeyboard =
        XCB_XKB_NKN_DETAIL_KEYCODES | XCB_XKB_NKN_DETAIL_GEOMETRY | XCB_XKB_NKN_DETAIL_DEVICE_ID;
    constexpr quint16 stateParts =
        XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = newKeyboard;
    details.newKeyboardDetails = newKeyboard;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_xkb_select_events_aux_checked(connection, static_cast<quint16>(device),
                                                      events, 0, 0, mapParts, mapParts, &details));
    std::free(error);
    return error == nullptr;
}

// A character that may stand in recorded text: no control character, no surrogate, no
// noncharacter. Format characters (a zero-width non-joiner some layouts type) stay.
bool IsTextCharacter(char32_t c) {
    return QChar::category(c) != QChar::Other_Control &&
           QChar::category(c) != QChar::Other_Surrogate && !QChar::isNonCharacter(c) &&
           c <= 0x10ffff;
}

} // namespace

void KeyTranslator::Deleter::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}

void KeyTranslator::Deleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

void KeyTranslator::Deleter::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

KeyTranslator::KeyTranslator(Connection& connection, quint8 firstEvent, qint32 device)
    : conn_(connection), firstEvent_(firstEvent), device_(device),
      context_(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                              XKB_CONTEXT_NO_ENVIRONMENT_NAMES))) {}

KeyTranslator::~KeyTranslator() = default;

std::unique_ptr<KeyTranslator> KeyTranslator::Open(Connection& connection) {
    quint8 firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(
            connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr) == 0) {
        return nullptr;
    }
    const qint32 device = xkb_x11_get_core_keyboard_device_id(connection.get());
    if (device < 0 || !SelectEvents(connection.get(), device)) {
        return nullptr;
    }
    std::unique_ptr<KeyTranslator> translator(new KeyTranslator(connection, firstEvent, device));
    if (!translator->context_ || !translator->Reload()) {
        return nullptr;
    }
    return translator;
}

bool KeyTranslator::Reload() {
    std::unique_ptr<xkb_keymap, Deleter> keymap(xkb_x11_keymap_new_from_device(
        context_.get(), conn_.get(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return false;
    }
    std::unique_ptr<xkb_state, Deleter> state(
        xkb_x11_state_new_from_device(keymap.get(), conn_.get(), device_));
    if (!state) {
        return false;
    }
    keymap_ = std::move(keymap);
    state_ = std::move(state);
    keymapStale_ = false;
    return true;
}

bool KeyTranslator::Handle(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != firstEvent_) {
        return false;
    }
    const auto& header = reinterpret_cast<const XkbEventHeader&>(event);
    // Slave keyboards report too; the core keyboard is the one that types.
    if (header.deviceId != device_) {
        return false;
    }
    switch (header.xkbType) {
    case XCB_XKB_STATE_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        xkb_state_update_mask(state_.get(), notify.baseMods, notify.latchedMods, notify.lockedMods,
                              static_cast<xkb_layout_index_t>(notify.baseGroup),
                              static_cast<xkb_layout_index_t>(notify.latchedGroup),
                              notify.lockedGroup);
        return false;
    }
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        keymapStale_ = true;
        return true;
    default:
        return false;
    }
}

QString KeyTranslator::TextOf(xcb_keycode_t keycode) {
    // A keymap that cannot be read now is retried with the next key; the old one serves meanwhile.
    if (keymapStale_) {
        Reload();
    }
    // Room for a level with several symbols; a longer text fails and types nothing.
    std::array<char, 128> utf8{};
    const int size = xkb_state_key_get_utf8(state_.get(), keycode, utf8.data(), utf8.size());
    if (size <= 0 || static_cast<size_t>(size) >= utf8.size()) {
        return {};
    }
    // The symbol's own character, before Ctrl made a control character of it.
    const char32_t own = xkb_keysym_to_utf32(xkb_state_key_get_one_sym(state_.get(), keycode));
    if (size == 1 && utf8[0] == '\0') {
        // Ctrl+Space and Ctrl+2 make NUL, which no text may hold: the key's own character then.
        return own != 0 && IsTextCharacter(own) ? QString::fromUcs4(&own, 1) : QString();
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(utf8.data(), size));
    if (decoder.hasError()) {
        return {};
    }
    const QList<uint> characters = text.toUcs4();
    if (characters.size() == 1 && characters[0] < 0x20 && own >= 0x20 && IsTextCharacter(own)) {
        return text;
    }
    for (const uint c : characters) {
        if (!IsTextCharacter(c)) {
            return {};
        }
    }
    return text;
}

} // namespace qv::x11
