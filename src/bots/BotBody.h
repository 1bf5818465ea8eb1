#pragma once
// The visible body of a bot: the procedural fighter with its skeleton and third-person animator (whose
// reload state refills the magazine), and the gun set that hangs its guns in the body's hand.
namespace zt {

class Animator;
class GameObject;

struct BotBodyParts {
    GameObject* spine = nullptr;    ///< the upper-body joint that the pitch turns
    GameObject* eyes = nullptr;     ///< viewpoint and line of fire, at eye height on the spine
    GameObject* hand = nullptr;     ///< the gun hand
    GameObject* checker = nullptr;  ///< team-mate marker over the head
    Animator* animator = nullptr;
};

/// Builds the body under `root` (feet at the root's origin, facing +z).
BotBodyParts buildBotBody(GameObject& root);
/// Adds the bot's gun set (third-person, no heads-up display), its guns under the body's hand.
void addBotGunSet(GameObject& root, const BotBodyParts& body);

}  // namespace zt
