/*
 * Turns a parsed scene or template into GameObjects, checking keys and values as it goes. Build is
 * the entry: it passes each entry of "objects" to BuildObject, which recurses into children and
 * hands transforms, components and template changes to their own methods. An object with a
 * "template" key is built by a nested loader and then altered by the keys beside it. Finished and
 * half-built roots collect in roots_ and delayed work in fixups_; on failure Build discards the
 * roots and passes the exception on.
 */
#include "engine/content/ContentLoader.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/FieldCodec.h"
#include "engine/registry/TypeRegistry.h"

namespace engine {

ContentLoader::ContentLoader(ContentLibrary& library, const Template& file) : library_(library), file_(file) {}

// Starts from the outer loader's count, so the object limit covers a file together with the
// templates it pulls in. The outer loader must outlive this one, because Including follows the
// pointer.
ContentLoader::ContentLoader(ContentLibrary& library, const Template& file, const ContentLoader& outer)
    : library_(library), file_(file), objectCount_(outer.objectCount_), outer_(&outer) {}

// Follows the chain of loaders at work: if A includes B and B includes A, the loader of B finds A
// one step out. Using a template twice side by side is fine, since the first loader is gone by
// then. Comparing addresses works because the library keeps one Template per name.
bool ContentLoader::Including(const Template& t) const {
    for (const ContentLoader* l = this; l; l = l->outer_)
        if (&l->file_ == &t) return true;
    return false;
}

GameObject* ContentLoader::BuildFromTemplate(const nlohmann::json& j, const JsonPath& at) {
    const nlohmann::json& ref = j["template"];
    JsonPath where = at.Child("template");
    if (!ref.is_string()) Fail(where, "expected a template resource path");
    const Template* t = FindTemplate(ref.get<std::string>(), where);
    if (Including(*t)) Fail(where, "template \"" + t->name() + "\" includes itself");
    ContentLoader inner(library_, *t, *this);
    // front() is valid because Build accepts a template only with exactly one root. The template's
    // own fixups have run by now, before the including object changes anything.
    GameObject* root = inner.Build().front();
    // Carries the count back, so the next template or object continues from it.
    objectCount_ = inner.objectCount_;
    return root;
}

void ContentLoader::FailAt(const std::string& pointer, std::string_view what) const {
    throw ContentError(file_.file() + ": " + pointer + ": " + std::string(what));
}

std::vector<GameObject*> ContentLoader::Build() {
    try {
        const nlohmann::json& doc = file_.doc();
        JsonPath top;
        if (!doc.is_object()) Fail(top, "expected an object with \"objects\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "comment") Fail(top.Child(it.key()), "unknown key (expected \"objects\")");
        auto objects = doc.find("objects");
        JsonPath at = top.Child("objects");
        if (objects == doc.end() || !objects->is_array()) Fail(at, "expected an array of objects");
        if (!file_.isScene() && objects->size() != 1) Fail(at, "expected exactly one root object in a template");
        for (size_t i = 0; i < objects->size(); ++i) BuildObject((*objects)[i], at.Child(static_cast<int>(i)), nullptr);
        // Runs after the whole array is built, so a fixup can reach objects that come later in the
        // file than the one that queued it.
        for (size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
        fixups_.clear();
    } catch (...) {
        // Each object is put in roots_ or linked to its parent before its keys are read, so
        // half-built ones are reached from here too.
        for (GameObject* root : roots_) Engine::Current().DiscardDetached(root);
        roots_.clear();
        fixups_.clear();
        throw;
    }
    return roots_;
}

// Appends the components to those the target already has and leaves the source without any. With
// two already there, the moved ones start at index 2, and only those from there on are announced
// to the engine.
void ContentLoader::MoveComponents(GameObject& from, GameObject& to) {
    const size_t first = to.components_.size();
    for (std::unique_ptr<Component>& owned : from.components_) {
        owned->owner_ = &to;
        to.components_.push_back(std::move(owned));
    }
    from.components_.clear();
    // Woken after all of them have moved, so each one's Awake finds the others.
    Engine& engine = Engine::Current();
    for (size_t i = first; i < to.components_.size(); ++i) engine.OnComponentAdded(*to.components_[i]);
}

GameObject* ContentLoader::BuildObject(const nlohmann::json& j, const JsonPath& at, GameObject* parent) {
    if (!j.is_object()) Fail(at, "expected an object");
    // Counts the entry before building it. An entry that uses a template counts once here and
    // again for the template's root in the nested loader.
    if (++objectCount_ > ContentLibrary::kMaxObjects)
        Fail(at, "more than " + std::to_string(ContentLibrary::kMaxObjects) + " objects in one file");
    auto name = j.find("name");
    const bool fromTemplate = j.contains("template");
    // A name that is given must be a string; it may be left out only with a template, whose root
    // then keeps its own name.
    if (name != j.end() ? !name->is_string() : !fromTemplate) Fail(at.Child("name"), "expected a string");
    GameObject* obj = nullptr;
    if (fromTemplate) {
        obj = BuildFromTemplate(j, at);
        if (name != j.end()) obj->name_ = name->get<std::string>();
    } else {
        obj = new GameObject(name->get<std::string>());
    }
    // Linked before the keys are read, so that a failure further down still finds this object
    // through its root.
    if (parent) {
        obj->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&obj->transform_);
    } else {
        roots_.push_back(obj);
    }
    // nlohmann::json keeps keys sorted, so they are handled alphabetically and not in file order:
    // children are attached before components are built, and both come before descendants and
    // transform.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        JsonPath field = at.Child(key);
        const nlohmann::json& v = it.value();
        if (key == "name" || key == "comment" || key == "template") continue;
        if (key == "tag") {
            if (!v.is_string()) Fail(field, "expected a string");
            obj->tag_ = v.get<std::string>();
        } else if (key == "layer") {
            // An unsigned number too big for int64_t turns negative in the conversion and is
            // refused by the first comparison. 31 passes, 32 fails, and 1.0 fails because it is
            // not stored as an integer.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31) Fail(field, "expected a layer from 0 to 31");
            obj->layer_ = v.get<int>();
        } else if (key == "active") {
            if (!v.is_boolean()) Fail(field, "expected true or false");
            obj->activeSelf_ = v.get<bool>();
        } else if (key == "transform") {
            ReadTransform(*obj, v, field);
        } else if (key == "components") {
            if (!v.is_array()) Fail(field, "expected an array of components");
            // For an object from a template, fromTemplate makes each entry change the existing
            // component of its type instead of adding a second.
            for (size_t i = 0; i < v.size(); ++i) BuildComponent(*obj, v[i], field.Child(static_cast<int>(i)), fromTemplate);
        } else if (key == "children") {
            if (!v.is_array()) Fail(field, "expected an array of objects");
            for (size_t i = 0; i < v.size(); ++i) BuildObject(v[i], field.Child(static_cast<int>(i)), obj);
        } else if (key == "descendants") {
            if (!fromTemplate) Fail(field, "only an object built from a template has descendants to change");
            if (!v.is_array()) Fail(field, "expected an array of changes to objects of the template");
            for (size_t i = 0; i < v.size(); ++i) ChangeDescendant(*obj, v[i], field.Child(static_cast<int>(i)));
        } else {
            Fail(field, "unknown key (expected name, template, tag, layer, active, transform, components, children or "
                        "descendants)");
        }
    }
    return obj;
}

// Reaches an object inside a built template by its path below the root. Only components and
// children can be given; components merge with those the object has, and children are added to it.
void ContentLoader::ChangeDescendant(GameObject& root, const nlohmann::json& j, const JsonPath& at) {
    if (!j.is_object()) Fail(at, "expected an object with a \"path\"");
    auto path = j.find("path");
    if (path == j.end() || !path->is_string()) Fail(at.Child("path"), "expected the path of an object below the template's root");
    Transform* found = root.transform_.Find(path->get<std::string>());
    if (!found) Fail(at.Child("path"), "no object \"" + path->get<std::string>() + "\" below \"" + root.name() + "\"");
    GameObject& target = found->gameObject();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        JsonPath field = at.Child(key);
        const nlohmann::json& v = it.value();
        if (key == "path" || key == "comment") continue;
        if (key == "components") {
            if (!v.is_array()) Fail(field, "expected an array of components");
            for (size_t i = 0; i < v.size(); ++i) BuildComponent(target, v[i], field.Child(static_cast<int>(i)), true);
        } else if (key == "children") {
            if (!v.is_array()) Fail(field, "expected an array of objects");
            for (size_t i = 0; i < v.size(); ++i) BuildObject(v[i], field.Child(static_cast<int>(i)), &target);
        } else {
            Fail(field, "unknown key (expected path, components or children)");
        }
    }
}

// Writes only the parts that are given, so an object from a template keeps the template's values
// for the rest.
void ContentLoader::ReadTransform(GameObject& owner, const nlohmann::json& j, const JsonPath& at) {
    if (!j.is_object()) Fail(at, "expected an object with position, rotation and scale");
    Transform& t = owner.transform_;
    for (auto it = j.begin(); it != j.end(); ++it) {
        JsonPath field = at.Child(it.key());
        if (it.key() == "position") FieldCodec<glm::vec3>::Read(t.localPosition_, it.value(), field, *this);
        else if (it.key() == "rotation") FieldCodec<glm::quat>::Read(t.localRotation_, it.value(), field, *this);
        else if (it.key() == "scale") FieldCodec<glm::vec3>::Read(t.localScale_, it.value(), field, *this);
        else Fail(field, "unknown key (expected position, rotation or scale)");
    }
}

void ContentLoader::BuildComponent(GameObject& owner, const nlohmann::json& j, const JsonPath& at, bool overrides) {
    if (!j.is_object()) Fail(at, "expected an object with a \"type\"");
    auto typeName = j.find("type");
    if (typeName == j.end() || !typeName->is_string()) Fail(at.Child("type"), "expected a component type name");
    const TypeInfo* type = TypeRegistry::Get().Find(typeName->get<std::string>());
    if (!type || !type->IsComponent())
        Fail(at.Child("type"), "unknown component type \"" + typeName->get<std::string>() + "\"");
    // Tested even when the entry would only change a component that the template already holds.
    if (!type->CanCreate()) Fail(at.Child("type"), "component type \"" + type->name() + "\" cannot be created from content");
    // On an object built from a template, the template's own component of this type
    // takes the fields given here.
    Component* raw = overrides ? owner.GetComponent(*type) : nullptr;
    // Without overrides each entry adds a new component, even of a type already present. With
    // overrides, a type the object lacks is added the same way.
    if (!raw) {
        std::unique_ptr<Component> component = type->Create();
        raw = component.get();
        owner.AddComponent(std::move(component), *type, false);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        JsonPath field = at.Child(key);
        if (key == "type" || key == "comment") continue;
        // Handled before the field lookup, because it belongs to every component and is not looked
        // up in the type's fields.
        if (key == "enabled") {
            if (!it.value().is_boolean()) Fail(field, "expected true or false");
            raw->enabled_ = it.value().get<bool>();
            continue;
        }
        const FieldInfo* info = type->FindField(key);
        if (!info) Fail(field, "unknown field of " + type->name());
        // The loader goes along with the value, which gives the reader access to its lookups and
        // error reporting. Fields not mentioned keep their current values.
        info->read(static_cast<Component*>(raw), it.value(), field, *this);
    }
}

// Splits off the root name: "Level/Door/Handle" looks for "Door/Handle" below a root called
// "Level". If that root lacks the path, other roots of the same name are tried. Only this loader's
// roots are searched, so a nested loader cannot see objects of the file that includes it.
GameObject* ContentLoader::FindObject(std::string_view path) const {
    std::string_view rest = path;
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    for (GameObject* root : roots_) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().Find(rest.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

const Template* ContentLoader::FindTemplate(std::string_view resourcePath, const JsonPath& where) {
    // The library would throw for such a name as well, but checking here lets the message give the
    // file and JSON path that used it.
    if (!ContentLibrary::IsSafeName(resourcePath))
        Fail(where, "\"" + std::string(resourcePath) + "\" is not a plain relative resource path");
    const Template* t = library_.FindTemplate(resourcePath);
    if (!t) Fail(where, "no template \"" + std::string(resourcePath) + "\" (" + library_.TemplateFile(resourcePath) + ")");
    return t;
}

// Never returns null: a missing sprite becomes an error at the JSON path that named it. A broken
// sprite list throws the library's own message instead.
const Sprite* ContentLoader::FindSprite(std::string_view name, const JsonPath& where) {
    const Sprite* s = library_.FindSprite(name);
    if (!s) Fail(where, "no sprite \"" + std::string(name) + "\" in sprites/sprites.json");
    return s;
}

const AudioClip* ContentLoader::FindClip(std::string_view name, const JsonPath& where) {
    const AudioClip* c = library_.FindClip(name);
    // The library also returns null for an unsafe name, so that is reported as a missing sound
    // too. A WAV file that exists but is malformed throws from the library.
    if (!c) Fail(where, "no sound \"" + std::string(name) + "\" (sounds/" + std::string(name) + ".wav)");
    return c;
}

} // namespace engine
