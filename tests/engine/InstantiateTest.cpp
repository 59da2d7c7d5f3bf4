// Templates and copies: dormant templates, deep copy with handle remapping.
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// Checks what a copy of a template contains and when it wakes. Node holds handles to objects
// inside and outside its own tree and counts its Awake calls, so a test can fill a template,
// instantiate it and see which handles were redirected and whether the copy was placed before
// waking.
struct Node : Component {
    int value = 0;
    Ref<Node> partner;            // inside the tree: remapped
    Ref<GameObject> outside;      // outside the tree: kept
    std::vector<Ref<Node>> list;  // containers are remapped too
    int awakes = 0;
    Vector3 awakePosition;
    void Awake() override {
        ++awakes;
        awakePosition = transform->position();
    }
};

TEST(InstantiateTest, DeepCopyRemapsInternalHandlesAndKeepsExternalOnes) {
    World world;
    GameObject* external = world.CreateGameObject("external");
    GameObject* tpl = world.CreateTemplate("ball");
    // Being parented to a template makes the child part of it, so it is copied with the tree and
    // stays dormant as well.
    GameObject* child = world.CreateGameObject("child", tpl->transform);
    Node* root = tpl->AddComponent<Node>();
    Node* inner = child->AddComponent<Node>();
    root->value = 5;
    root->partner = inner;
    root->outside = external;
    // One handle to the child and one to the node itself, so the copy must redirect both and keep
    // their order.
    root->list = {inner, root};
    inner->partner = root;
    tpl->SetTag("RedBall");
    tpl->SetLayer(8);
    EXPECT_EQ(root->awakes, 0);  // templates are dormant

    // Passing a component copies its whole object and returns the matching component of the copy.
    Node* copy = world.Instantiate(root, Vector3{3, 4, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->value, 5);
    EXPECT_EQ(copy->gameObject->tag(), "RedBall");
    EXPECT_EQ(copy->gameObject->layer(), 8);
    Node* copyInner = copy->gameObject->transform->GetChild(0)->gameObject->GetComponent<Node>();
    EXPECT_EQ(copy->partner.get(), copyInner);
    EXPECT_EQ(copyInner->partner.get(), copy);
    EXPECT_EQ(copy->list[0].get(), copyInner);
    EXPECT_EQ(copy->list[1].get(), copy);
    EXPECT_EQ(copy->outside.get(), external);
    // The copy wakes whole, already placed.
    EXPECT_EQ(copy->awakes, 1);
    EXPECT_EQ(copyInner->awakes, 1);
    EXPECT_EQ(copy->awakePosition, (Vector3{3, 4, 0}));
    EXPECT_EQ(root->awakes, 0);
    // Templates are not found by scene searches.
    EXPECT_EQ(world.FindWithTag("RedBall"), copy->gameObject);
}

TEST(InstantiateTest, CopyTakesTemplatesActiveFlag) {
    World world;
    GameObject* tpl = world.CreateTemplate("pooled");
    Node* n = tpl->AddComponent<Node>();
    tpl->SetActive(false);
    Node* copy = world.Instantiate(n, Vector3{}, Quaternion::identity());
    EXPECT_FALSE(copy->gameObject->activeSelf());
    // The inactive flag came along with the copy, which puts off Awake until the first activation
    // below.
    EXPECT_EQ(copy->awakes, 0);
    copy->gameObject->SetActive(true);
    EXPECT_EQ(copy->awakes, 1);
}

}  // namespace
