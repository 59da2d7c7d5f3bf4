/*
 * Animates a coin with routines that advance one step per frame: two run the idle spin and bob
 * together, and a third takes over the height when the coin flies up. The bob and the flight both
 * write y through SetY, so the shared stop flag has to be raised before the flight starts. After
 * the flight the coin is deactivated and parked under the coin manager.
 */
#include "play/CoinController.h"

#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "state/CoinManager.h"

namespace beadline {

using engine::Mathf;

void CoinController::Start() {
    StartRoutine(Bounce());
    StartRoutine(Rotate());
}

void CoinController::SetY(float y) {
    engine::Vector3 p = transform->position();
    p.y = y;
    transform->SetPosition(p);
}

engine::Routine CoinController::Rotate() {
    for (;;) {
        transform->Rotate(engine::Vector3{0, 2, 0}, engine::Space::Self);
        co_await engine::WaitNextFrame();
    }
}

engine::Routine CoinController::Bounce() {
    const float bounceTime = 1.0f;
    for (;;) {
        float startY = transform->position().y;
        float endY = startY + 0.5f;
        for (float t = 0; t < bounceTime * 0.5f;) {
            // Tested before each write, so once GoUp has raised the flag the bob leaves the height
            // to Up.
            if (stop) co_return;
            t += time().deltaTime();
            SetY(Mathf::Lerp(startY, endY, t / (bounceTime * 0.5f)));
            co_await engine::WaitNextFrame();
        }
        for (float r = 0; r < bounceTime * 0.5f;) {
            if (stop) co_return;
            r += time().deltaTime();
            SetY(Mathf::Lerp(endY, startY, r / (bounceTime * 0.5f)));
            co_await engine::WaitNextFrame();
        }
    }
}

void CoinController::GoUp() {
    stop = true;
    StartRoutine(Up());
}

engine::Routine CoinController::Up() {
    // Starts from wherever the bob left the coin, so the climb of 10 begins without a jump.
    float startY = transform->position().y;
    float endY = startY + 10.0f;
    for (float t = 0; t < 0.5f;) {
        t += time().deltaTime();
        SetY(Mathf::Lerp(startY, endY, t / 0.5f));
        co_await engine::WaitNextFrame();
    }
    // Deactivating ends this routine once the current step is done, so the parking below
    // still happens.
    gameObject->SetActive(false);
    EnableCollider();
    transform->SetPosition(engine::Vector3::zero());
    if (CoinManager* m = CoinManager::Instance()) transform->SetParent(m->transform);
}

}  // namespace beadline

namespace beadline {

void CoinController::EnableCollider() {
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(true);
}

}  // namespace beadline
