/*
 * Builds the screen for playing with friends and keeps it in step with FriendsRoom.
 * buildFriendsScreen() creates the widgets and hands their handles to one component, which must
 * exist before openFriendsScreen() has any effect. Buttons only pass requests to FriendsRoom; the
 * outcome is picked up by polling, as each frame refresh() compares the room's state with what was
 * last drawn and redraws on a difference. Depending on that state the panel shows the join field,
 * just the title and status line while a room is being made, or the lobby with its code, link,
 * messages and members.
 */
#include "app/FriendsScreen.h"

#include <string>

#include "app/ScreenStyle.h"
#include "network/lobby/FriendsRoom.h"
#include "network/lobby/ZintarLauncher.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/input/Clipboard.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zt::app {

using ui::TextAnchor;

namespace {
constexpr ui::Color kProblem{1.0f, 0.45f, 0.4f, 1.0f};
constexpr ui::Color kRowColour{1, 1, 1, 0.06f};
// The distance from one member row to the next. The row image is 8 units shorter, 80, which leaves
// the gap between rows.
constexpr float kRowHeight = 88;

FriendsRoom* friends() {
    return FriendsRoom::instance.get();
}

/// "ABC234" as "ABC 234": two halves read out and typed more easily.
std::string spaced(const std::string& code) {
    // A code of another length is shown unchanged, which also keeps both substr() calls in range.
    return code.size() == 6 ? code.substr(0, 3) + " " + code.substr(3) : code;
}
}  // namespace

// The builders below fill in the handles after the component has been added, so they start out
// empty; refresh() checks each one before using it.
class FriendsScreen : public Component {
  public:
    // Set by buildFriendsScreen(). While it is empty, openFriendsScreen() does nothing.
    static inline Handle<FriendsScreen> instance;
    /// The backdrop and the panel: hidden while the screen is closed (this component keeps watching, so
    /// that a room joined from the command line or a link shows at once).
    Handle<GameObject> content;
    Handle<GameObject> panel;
    Handle<GameObject> joinPart;  ///< the code field and Join
    Handle<GameObject> roomPart;  ///< the private room's lobby
    Handle<ui::Text> title;
    Handle<ui::Text> status;
    Handle<ui::InputField> codeField;
    Handle<ui::Text> codeText;
    Handle<ui::Text> linkText;
    Handle<ui::Text> copyLabel;
    Handle<GameObject> memberList;
    Handle<ui::Text> lines;
    Handle<ui::Button> start;
    Handle<ui::Text> waiting;
    Handle<ui::Text> backLabel;  ///< "Leave" in the room, "Back" elsewhere

    /// Shows the screen on the join field (`join`) or on the room being made.
    void open(bool join) {
        _open = true;
        _joining = join;
        if (join)
            if (ui::InputField* f = codeField.get()) f->text({});
        // Forced, because refresh() does not compare _open or _joining: opening the screen alone
        // would not count as a change.
        refresh(true);
    }
    void close() {
        _open = false;
        if (FriendsRoom* f = friends(); f && f->inPrivateLobby()) f->leave();
    }
    void copied(bool ok) {
        if (ui::Text* l = copyLabel.get()) l->text(ok ? "Copied" : "Cannot copy");
        // Starts the wait after which onFrame() restores the label; copying again starts it
        // afresh.
        _copiedAt = _frames;
    }

  protected:
    void onFrame() override {
        ++_frames;
        // Zero means no label is waiting to be restored. After a copy at frame 200 the text
        // returns at frame 291, the first that is more than 90 later.
        if (_copiedAt > 0 && _frames - _copiedAt > 90) {
            _copiedAt = 0;
            if (ui::Text* l = copyLabel.get()) l->text("Copy");
        }
        refresh(false);
    }

  private:
    // Brings the widgets in line with the room. Without `force` it returns early when nothing it
    // compares has changed, so calling it each frame does not rebuild the member rows each time.
    void refresh(bool force) {
        FriendsRoom* room = friends();
        // With no FriendsRoom the widgets keep what they last showed, even on a forced call.
        if (!room) return;
        const bool inRoom = room->inPrivateLobby();
        if (inRoom) _open = true;  // joined from the command line or a link: the room's lobby shows
        const std::string signature = membersSignature();
        if (!force && room->revision() == _revision && signature == _signature && inRoom == _inRoom) return;
        // Remembered even when the screen turns out to be closed below; open() forces a full
        // redraw, so nothing skipped then is lost.
        _revision = room->revision();
        _signature = signature;
        _inRoom = inRoom;
        if (GameObject* c = content.get()) c->setActive(_open);
        if (!_open) return;
        // Both parts are hidden while a room is being made (not in a room, not joining), which
        // leaves the title, the status line and the Back button.
        if (GameObject* part = joinPart.get()) part->setActive(!inRoom && _joining);
        if (GameObject* part = roomPart.get()) part->setActive(inRoom);
        // A failure takes the place of the progress text and is drawn in the problem colour.
        std::string line = room->failure().empty() ? room->progress() : room->failure();
        if (status) {
            status->text(line);
            status->color(room->failure().empty() ? style::dimText : kProblem);
        }
        if (title) title->text(inRoom ? "Your room" : _joining ? "Join by code" : "Play with friends");
        if (backLabel) backLabel->text(inRoom ? "Leave" : "Back");
        // The rest fills the lobby, which is hidden outside a room.
        if (!inRoom) return;
        if (codeText) codeText->text(spaced(room->code()));
        if (linkText) {
            // The link may be empty; the player is then told how friends can use the code instead.
            const std::string link = room->link();
            linkText->text(link.empty() ? "Friends type the code under Join by code" : link);
        }
        std::string shown;
        for (const std::string& l : room->lines())
            shown += (shown.empty() ? "" : "\n") + l;
        if (lines) lines->text(shown);
        const net::NetClient* net = ZintarLauncher::client();
        // Without a client this member counts as a guest, so the waiting text shows in place of
        // Start.
        const bool host = net && net->isMasterClient();
        if (ui::Button* b = start.get()) b->gameObject()->setActive(host);
        if (waiting) waiting->gameObject()->setActive(!host);
        rebuildMembers(host);
    }

    // Sums up what the member rows depend on, so that a new host, arrival, departure or nickname
    // triggers a redraw whether or not revision() moved. Host 1 with members 1 "Red" and 2 "Blue"
    // gives "1|1:Red|2:Blue"; no client or no room gives an empty string.
    std::string membersSignature() const {
        const net::NetClient* net = ZintarLauncher::client();
        const net::NetRoom* room = net ? net->room() : nullptr;
        if (!room) return {};
        std::string s = std::to_string(room->masterActor);
        for (const net::NetMember& m : room->members)
            s += "|" + std::to_string(m.actorNumber) + ":" + m.nickname;
        return s;
    }

    // Throws away the rows and builds them again in the order of room->members. If the list or the
    // room is gone, the existing rows stay as they are.
    void rebuildMembers(bool host) {
        GameObject* list = memberList.get();
        const net::NetClient* net = ZintarLauncher::client();
        const net::NetRoom* room = net ? net->room() : nullptr;
        if (!list || !room) return;
        while (list->childCount() > 0) {
            GameObject* row = list->child(list->childCount() - 1);
            // Detaching the row is what lowers childCount(), so the loop ends no matter when
            // destroy() takes effect.
            row->setParent(nullptr, false);
            GameObject::destroy(row);
        }
        float y = 0;
        for (const net::NetMember& m : room->members) {
            GameObject* row =
                ui::createImage(list, "Member " + std::to_string(m.actorNumber), kRowColour)->gameObject();
            // Placed from the top centre of the list, downwards: the first row's centre is at -44,
            // the second's at -132.
            ui::placeAt(row, {0.5f, 1}, {0, -y - kRowHeight / 2}, {760, kRowHeight - 8});
            std::string name = m.nickname.empty() ? "Player " + std::to_string(m.actorNumber) : m.nickname;
            if (m.actorNumber == room->masterActor) name += "  (host)";
            if (m.isLocal) name += "  (you)";
            style::label(row, "Name", name, 40, TextAnchor::middleLeft, {0.04f, 0}, {0.72f, 1})->wrap(false);
            // Only the host gets Remove buttons, and none on their own row.
            if (host && !m.isLocal) {
                // Copied out, since the click comes later, when `m` no longer refers to this
                // member.
                const int32_t actor = m.actorNumber;
                style::button(row, "Remove", "Remove", {1, 0.5f}, {-105, 0}, {190, 70},
                              [actor] {
                                  if (FriendsRoom* f = friends()) f->remove(actor);
                              })
                    ->gameObject()
                    ->find("Label")
                    ->getComponent<ui::Text>()
                    ->fontSize(32);
            }
            y += kRowHeight;
        }
    }

    bool _open = false;
    // Chooses between the join field and the view of a room being made; it has no effect on the
    // layout once in a room.
    bool _joining = false;
    // This and the next two hold the state last drawn, against which refresh() compares.
    bool _inRoom = false;
    uint64_t _revision = 0;
    std::string _signature;
    long _frames = 0;
    // The value of _frames at the last copy, or 0 when the label already reads "Copy".
    long _copiedAt = 0;
};

namespace {

void buildJoinPart(FriendsScreen* screen, GameObject* panel) {
    GameObject* part = ui::createStretchedElement(panel, "Join");
    screen->joinPart = part;
    style::label(part, "Hint", "Type the code your friend sees on their screen", 36, TextAnchor::middleCenter,
                 {0, 0.68f}, {1, 0.78f}, style::dimText);
    ui::InputField* field = ui::createInputField(part, "Code Field", "ABC 234", 72);
    ui::placeAt(field->gameObject(), {0.5f, 0.5f}, {0, 40}, {700, 140});
    field->characterLimit(9);  // six, and room for the spaces or dashes a player types between them
    screen->codeField = field;
    // The callbacks run long after this function returns, so they hold a handle they can test
    // rather than the raw pointer.
    Handle<ui::InputField> fieldHandle(field);
    ui::Button* join = style::button(
        part, "Join", "Join", {0.5f, 0}, {190, 130}, {340, 120},
        [fieldHandle] {
            // The text goes over as typed, spaces and dashes included.
            if (FriendsRoom* f = friends(); f && fieldHandle) f->joinByCode(fieldHandle->text());
        },
        style::accent);
    join->gameObject()->find("Label")->getComponent<ui::Text>()->color(style::accentDark);
    // An empty field is ignored here, so ending the edit without typing makes no attempt to join.
    field->onEndEdit.connect([fieldHandle](const std::string& typed) {
        // Enter on a full code joins at once, as a tap on Join would.
        if (FriendsRoom* f = friends(); f && fieldHandle && !typed.empty()) f->joinByCode(typed);
    });
}

void buildRoomPart(FriendsScreen* screen, GameObject* panel) {
    GameObject* part = ui::createStretchedElement(panel, "Room");
    screen->roomPart = part;
    Handle<FriendsScreen> self(screen);

    // Left: the code, what to do with it, the copy button and the link.
    style::label(part, "Code Label", "Room code", 34, TextAnchor::middleLeft, {0.05f, 0.74f}, {0.5f, 0.8f},
                 style::dimText);
    screen->codeText = style::label(part, "Code", "", 120, TextAnchor::middleLeft, {0.05f, 0.59f},
                                    {0.5f, 0.75f}, style::accent);
    // Copies the plain code, not the spaced form on screen. With code ABC234 and no link the text
    // is "Join my Zintar room: ABC234"; a link follows after a space.
    ui::Button* copy = style::button(part, "Copy", "Copy", {0, 0.53f}, {240, 0}, {300, 90}, [self] {
        FriendsRoom* f = friends();
        FriendsScreen* s = self.get();
        if (!f || !s) return;
        const std::string link = f->link();
        // The label reports what the clipboard call returned, so a refused copy reads "Cannot
        // copy".
        s->copied(clipboard::copy("Join my Zintar room: " + f->code() + (link.empty() ? "" : " " + link)));
    });
    screen->copyLabel = copy->gameObject()->find("Label")->getComponent<ui::Text>();
    screen->linkText = style::label(part, "Link", "", 30, TextAnchor::upperLeft, {0.05f, 0.35f},
                                    {0.48f, 0.46f}, style::dimText);
    screen->linkText->wrap(true);
    // The newest line last, just above the Leave button.
    screen->lines = style::label(part, "Lines", "", 32, TextAnchor::lowerLeft, {0.05f, 0.19f}, {0.48f, 0.35f},
                                 style::white);
    screen->lines->wrap(true);

    // Right: who is in the room.
    style::label(part, "Members Label", "In the room", 34, TextAnchor::middleLeft, {0.52f, 0.74f},
                 {0.95f, 0.8f}, style::dimText);
    GameObject* list = ui::createElement(part, "Members");
    // Tall enough for eight rows: 8 * 88 = 704 units.
    ui::placeAt(list, {0.73f, 0.73f}, {0, 0}, {760, 8 * kRowHeight}, {0.5f, 1});
    screen->memberList = list;

    // The callback does not check who presses it; refresh() shows the button only to the host.
    ui::Button* start = style::button(
        part, "Start", "Start", {1, 0}, {-230, 90}, {380, 130},
        [] {
            if (FriendsRoom* f = friends()) f->start();
        },
        style::accent);
    start->gameObject()->find("Label")->getComponent<ui::Text>()->color(style::accentDark);
    start->gameObject()->find("Label")->getComponent<ui::Text>()->fontSize(56);
    screen->start = start;
    // Shares the bottom right corner with Start, which works because refresh() activates exactly
    // one of the two.
    screen->waiting = style::label(part, "Waiting", "The host starts the match", 34, TextAnchor::middleRight,
                                   {0.5f, 0.04f}, {0.95f, 0.13f}, style::dimText);
}

}  // namespace

FriendsScreen* buildFriendsScreen() {
    GameObject* root = style::canvas("Friends", 25);
    auto* screen = root->addComponent<FriendsScreen>();
    FriendsScreen::instance = screen;
    // Kept apart from the root that carries the component: hiding this child leaves onFrame()
    // running.
    GameObject* content = ui::createStretchedElement(root, "Content");
    screen->content = content;
    ui::createPanel(content, "Backdrop", style::backdrop);
    GameObject* panel = ui::createImage(content, "Panel", style::panel)->gameObject();
    // Below the banner the advertisements may show at the top of the screen.
    ui::placeAt(panel, {0.5f, 0.5f}, {0, -70}, {1900, 900});
    screen->panel = panel;
    screen->title = style::label(panel, "Title", "Play with friends", 64, TextAnchor::middleCenter,
                                 {0, 0.86f}, {1, 0.97f});
    screen->status = style::label(panel, "Status", "", 36, TextAnchor::middleCenter, {0.05f, 0.8f},
                                  {0.95f, 0.87f}, style::dimText);
    buildJoinPart(screen, panel);
    buildRoomPart(screen, panel);
    Handle<FriendsScreen> self(screen);
    // One button for both "Back" and "Leave": close() itself checks whether there is a private
    // lobby to leave.
    ui::Button* back = style::button(panel, "Back", "Back", {0, 0}, {200, 90}, {300, 120}, [self] {
        if (FriendsScreen* s = self.get()) s->close();
    });
    screen->backLabel = back->gameObject()->find("Label")->getComponent<ui::Text>();
    // Matches the initial _open of false. The first refresh() that finds a private lobby, or a
    // call to open(), shows it.
    content->setActive(false);
    return screen;
}

void openFriendsScreen(bool join) {
    if (FriendsScreen* screen = FriendsScreen::instance.get()) screen->open(join);
}

}  // namespace zt::app
