// The preview host: loads the built extension through its exported entry as the engine does, raises it to
// the SCENE level, and lists its classes or runs a drawing scenario.
//
//     oskel-preview [--lib PATH] --classes
//     oskel-preview [--lib PATH] --list-scenes
//     oskel-preview [--lib PATH] --scene NAME --out DIR   (exit status 1 when the scene drew nothing)
//     oskel-preview [--lib PATH] --run FILE

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/call_script.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/rid.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

struct Options {
    std::string lib;
    bool classes = false;
    bool list_scenes = false;
    std::string scene;
    std::string out_dir;
    std::string script;
};

// liboskel.so beside this program, where the build puts both.
std::string default_library() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "liboskel.so";
    path[n] = 0;
    std::string dir(path);
    size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/liboskel.so";
}

int usage() {
    fprintf(stderr, "usage: oskel-preview [--lib PATH] (--classes | --list-scenes | --scene NAME --out DIR | "
                    "--run FILE)\n");
    return 2;
}

bool parse(int argc, char **argv, Options &r_options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--classes") {
            r_options.classes = true;
        } else if (arg == "--list-scenes") {
            r_options.list_scenes = true;
        } else if (arg == "--lib" && has_value) {
            r_options.lib = argv[++i];
        } else if (arg == "--scene" && has_value) {
            r_options.scene = argv[++i];
        } else if (arg == "--out" && has_value) {
            r_options.out_dir = argv[++i];
        } else if (arg == "--run" && has_value) {
            r_options.script = argv[++i];
        } else {
            return false;
        }
    }
    return r_options.classes || r_options.list_scenes || !r_options.script.empty() ||
           (!r_options.scene.empty() && !r_options.out_dir.empty());
}

void print_classes() {
    for (const kit::ClassRow &row : kit::classes()) {
        printf("%s %s%s\n", row.name.c_str(), row.parent.c_str(), row.is_abstract ? " abstract" : "");
    }
}

const preview::Scene *find_scene(const std::string &p_name) {
    static const std::vector<preview::Scene> all = preview::scenes();
    for (const preview::Scene &scene : all) {
        if (scene.name == p_name) return &scene;
    }
    return nullptr;
}

int run_scene(const Options &p_options) {
    const preview::Scene *found = find_scene(p_options.scene);
    if (!found) {
        fprintf(stderr, "oskel-preview: unknown scene '%s' (--list-scenes names them)\n",
                p_options.scene.c_str());
        return 2;
    }
    mkdir(p_options.out_dir.c_str(), 0755);
    preview::SceneContext ctx;
    ctx.name = found->name;
    ctx.out_dir = p_options.out_dir;
    ctx.canvas = kit::make("Node2D");
    ctx.ci = godot::RID(kit::call(ctx.canvas, "get_canvas_item"));
    found->function(ctx);
    kit::free(ctx.canvas);
    if (ctx.drawn_pixels < 0) {
        fprintf(stderr, "oskel-preview: scene '%s' saved no picture\n", ctx.name.c_str());
        return 1;
    }
    printf("%s: %lld pixels drawn, %s/%s.png\n", ctx.name.c_str(), (long long)ctx.drawn_pixels,
           ctx.out_dir.c_str(), ctx.name.c_str());
    if (ctx.drawn_pixels == 0) {
        fprintf(stderr, "oskel-preview: scene '%s' drew nothing over its background\n", ctx.name.c_str());
        return 1;
    }
    return 0;
}

// Exit status 1 when a line of the script failed.
int run_script(const std::string &p_path) {
    std::ifstream file(p_path);
    if (!file) {
        fprintf(stderr, "oskel-preview: cannot read %s\n", p_path.c_str());
        return 2;
    }
    std::stringstream source;
    source << file.rdbuf();
    int errors = kit::run_call_script(source.str(), std::cout);
    std::cout.flush();
    return errors > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parse(argc, argv, options)) return usage();
    if (options.list_scenes) {
        for (const preview::Scene &scene : preview::scenes()) printf("%s\n", scene.name.c_str());
        if (!options.classes && options.scene.empty()) return 0;
    }
    if (options.lib.empty()) options.lib = default_library();

    // A call script reports engine errors in its own output, in order with its prints.
    kit::set_echo(options.script.empty());
    // A native scene runs against the library linked into this program, started and stopped by the kit.
    const preview::Scene *scene = options.scene.empty() ? nullptr : find_scene(options.scene);
    if (scene != nullptr && scene->native && !options.classes && options.script.empty()) {
        kit::library();
        return run_scene(options);
    }
    void *handle = dlopen(options.lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "oskel-preview: cannot load %s: %s\n", options.lib.c_str(), dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<kit::Entry>(dlsym(handle, "oskel_core_init"));
    if (!entry) {
        fprintf(stderr, "oskel-preview: %s has no oskel_core_init\n", options.lib.c_str());
        return 1;
    }
    kit::Host host(entry);
    if (!host.start()) {
        fprintf(stderr, "oskel-preview: the library refused to load\n");
        return 1;
    }
    int status = 0;
    if (options.classes) print_classes();
    if (!options.scene.empty()) status = run_scene(options);
    if (!options.script.empty() && status == 0) status = run_script(options.script);
    host.stop();
    // The library stays loaded: the engine never unloads an extension it has shut down in the same run.
    return status;
}
