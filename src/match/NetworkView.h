#pragma once
// A scene object's networked view: the component that owns a net::NetView and keeps it registered with
// the engine's network client while the object exists. Fighters carry one; its view id names the
// fighter's owner (the id's block is the owner's actor number) and ties a copy to its fighter.
// When the owner leaves the room, the view's scene object goes with it on every other member.
#include "platform/core/Component.h"
#include "platform/net/NetView.h"

namespace zt {

class NetworkView : public Component {
  public:
    net::NetView view;

    int32_t viewId() const { return view.viewId(); }
    void viewId(int32_t id) { view.viewId(id); }
    int32_t ownerActor() const { return view.ownerActor(); }
    bool isMine() const { return view.isMine(); }

  protected:
    void onCreate() override;
    void onDestroy() override;
};

}  // namespace zt
