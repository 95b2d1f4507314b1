// The particle functions: types, systems, particles, emitters, attractors,
// destroyers, deflectors, changers and the ready-made effects. Each hands its
// arguments to the particle layer, where a type, system or element that does
// not exist makes the call do nothing and a query answer 0.
#include <cstdint>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_System.h"

namespace {

// Only self, result and args are named, marked maybe_unused because many handlers here touch none
// of them. The other instance and the argument count go unnamed.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

int I(const RValue* args, int i) { return ArgInt32(args[i]); }
double R(const RValue* args, int i) { return ArgReal(args[i]); }
bool B(const RValue* args, int i) { return ArgBool(args[i]); }
std::int64_t C(const RValue* args, int i) { return ArgInt64(args[i]); }

// ---- Types ----

FN(F_TypeCreate) { result.SetReal(PartTypeCreate()); }
// Destroying or querying a missing type is left to the particle layer, which ignores the call or
// answers 0.
FN(F_TypeDestroy) { PartTypeDestroy(I(args, 0)); }
// The boolean answer is turned into 1 or 0 for the script.
FN(F_TypeExists) { result.SetReal(PartTypeExists(I(args, 0)) ? 1 : 0); }
FN(F_TypeClear) { PartTypeClear(I(args, 0)); }
FN(F_TypeShape) { PartTypeShape(I(args, 0), I(args, 1)); }
// After the type and sprite, the three trailing arguments are read as booleans.
FN(F_TypeSprite) { PartTypeSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4)); }
// The type comes first, then four reals in the order the script gives them. Speed and direction
// below follow the same layout.
FN(F_TypeSize) { PartTypeSize(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4)); }
FN(F_TypeScale) { PartTypeScale(I(args, 0), R(args, 1), R(args, 2)); }
// Life, step and death read all three arguments as integers, with no real conversion.
FN(F_TypeLife) { PartTypeLife(I(args, 0), I(args, 1), I(args, 2)); }
FN(F_TypeStep) { PartTypeStep(I(args, 0), I(args, 1), I(args, 2)); }
FN(F_TypeDeath) { PartTypeDeath(I(args, 0), I(args, 1), I(args, 2)); }
FN(F_TypeSpeed) { PartTypeSpeed(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4)); }
FN(F_TypeDirection) {
  PartTypeDirection(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4));
}
FN(F_TypeOrientation) {
  // This has the same four reals as direction plus a sixth, boolean argument.
  PartTypeOrientation(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), B(args, 5));
}
FN(F_TypeGravity) { PartTypeGravity(I(args, 0), R(args, 1), R(args, 2)); }
// The mix takes two colours, both read as 64-bit integers.
FN(F_TypeColorMix) { PartTypeColorMix(I(args, 0), C(args, 1), C(args, 2)); }
FN(F_TypeColorRgb) {
  // The type is followed by six reals, seven arguments in all. The hsv form below has the same
  // shape.
  PartTypeColorRgb(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5),
                   R(args, 6));
}
FN(F_TypeColorHsv) {
  PartTypeColorHsv(I(args, 0), R(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5),
                   R(args, 6));
}
// The one-, two- and three-colour forms pass 1, 2 or 3 colours after the type.
FN(F_TypeColor1) { PartTypeColor1(I(args, 0), C(args, 1)); }
FN(F_TypeColor2) { PartTypeColor2(I(args, 0), C(args, 1), C(args, 2)); }
FN(F_TypeColor3) { PartTypeColor3(I(args, 0), C(args, 1), C(args, 2), C(args, 3)); }
// Alpha values are reals, one, two or three after the type.
FN(F_TypeAlpha1) { PartTypeAlpha1(I(args, 0), R(args, 1)); }
FN(F_TypeAlpha2) { PartTypeAlpha2(I(args, 0), R(args, 1), R(args, 2)); }
FN(F_TypeAlpha3) { PartTypeAlpha3(I(args, 0), R(args, 1), R(args, 2), R(args, 3)); }
// The blend setting is a single boolean after the type.
FN(F_TypeBlend) { PartTypeBlend(I(args, 0), B(args, 1)); }

// ---- Systems and particles ----

FN(F_SystemCreate) { result.SetReal(PartSystemCreate()); }
FN(F_SystemDestroy) { PartSystemDestroy(I(args, 0)); }
// Existence is reported as 1 or 0, like part_type_exists.
FN(F_SystemExists) { result.SetReal(PartSystemExists(I(args, 0)) ? 1 : 0); }
FN(F_SystemClear) { PartSystemClear(I(args, 0)); }
// Systems are addressed by the integer index that part_system_create returned.
FN(F_SystemDrawOrder) { PartSystemDrawOrder(I(args, 0), B(args, 1)); }
FN(F_SystemDepth) { PartSystemDepth(I(args, 0), R(args, 1)); }
FN(F_SystemPosition) { PartSystemPosition(I(args, 0), R(args, 1), R(args, 2)); }
FN(F_SystemAutomaticUpdate) { PartSystemAutomaticUpdate(I(args, 0), B(args, 1)); }
FN(F_SystemAutomaticDraw) { PartSystemAutomaticDraw(I(args, 0), B(args, 1)); }
FN(F_SystemUpdate) { PartSystemUpdate(I(args, 0)); }
// This handler is registered under the script name part_system_drawit and calls PartSystemDraw.
FN(F_SystemDrawit) { PartSystemDraw(I(args, 0)); }
FN(F_ParticlesCreate) {
  // The arguments are system, x, y, particle type and count. Position is read as reals and the
  // rest as integers.
  PartParticlesCreate(I(args, 0), R(args, 1), R(args, 2), I(args, 3), I(args, 4));
}
FN(F_ParticlesCreateColor) {
  // This is the same layout as particles_create with a colour inserted before the count, so the
  // count moves to args[5].
  PartParticlesCreateColor(I(args, 0), R(args, 1), R(args, 2), I(args, 3), C(args, 4), I(args, 5));
}
FN(F_ParticlesClear) { PartParticlesClear(I(args, 0)); }
// The particle count of the system is returned as a real.
FN(F_ParticlesCount) { result.SetReal(PartParticlesCount(I(args, 0))); }

// ---- The elements of a system: create (ps), destroy (ps, ind),
// destroy_all (ps), exists (ps, ind), clear (ps, ind) ----

template <int (*Create)(int)>
FN(F_ElementCreate) {
  // Create is bound at compile time, so one body serves all five element kinds. The index Create
  // returns for system args[0] becomes the result.
  result.SetReal(Create(I(args, 0)));
}
// Act serves both destroy and clear, taking the system and then the element index.
template <void (*Act)(int, int)>
FN(F_ElementAct) {
  Act(I(args, 0), I(args, 1));
}
template <void (*All)(int)>
FN(F_ElementAll) {
  // All takes only the system index and acts on every element of that kind in it.
  All(I(args, 0));
}
template <bool (*Exists)(int, int)>
FN(F_ElementExists) {
  // The boolean from Exists becomes 1 or 0, like the type and system exists handlers.
  result.SetReal(Exists(I(args, 0), I(args, 1)) ? 1 : 0);
}

FN(F_EmitterRegion) {
  // The arguments are system, emitter, four reals, then two integers, eight in all.
  PartEmitterRegion(I(args, 0), I(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5),
                    I(args, 6), I(args, 7));
}
// Burst and stream share one layout: system, emitter and two further integers.
FN(F_EmitterBurst) { PartEmitterBurst(I(args, 0), I(args, 1), I(args, 2), I(args, 3)); }
FN(F_EmitterStream) { PartEmitterStream(I(args, 0), I(args, 1), I(args, 2), I(args, 3)); }
FN(F_AttractorPosition) { PartAttractorPosition(I(args, 0), I(args, 1), R(args, 2), R(args, 3)); }
FN(F_AttractorForce) {
  // The arguments are system, attractor, two reals, an integer and then a boolean.
  PartAttractorForce(I(args, 0), I(args, 1), R(args, 2), R(args, 3), I(args, 4), B(args, 5));
}
FN(F_DestroyerRegion) {
  // A destroyer region is four reals between the indices and one trailing integer.
  PartDestroyerRegion(I(args, 0), I(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5),
                      I(args, 6));
}
FN(F_DeflectorRegion) {
  // A deflector region has no trailing integer, so it takes six arguments, while the destroyer and
  // changer regions take seven.
  PartDeflectorRegion(I(args, 0), I(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5));
}
FN(F_DeflectorKind) { PartDeflectorKind(I(args, 0), I(args, 1), I(args, 2)); }
FN(F_DeflectorFriction) { PartDeflectorFriction(I(args, 0), I(args, 1), R(args, 2)); }
FN(F_ChangerRegion) {
  PartChangerRegion(I(args, 0), I(args, 1), R(args, 2), R(args, 3), R(args, 4), R(args, 5),
                    I(args, 6));
}
FN(F_ChangerKind) { PartChangerKind(I(args, 0), I(args, 1), I(args, 2)); }
// The changer takes two integers after the system and changer indices.
FN(F_ChangerTypes) { PartChangerTypes(I(args, 0), I(args, 1), I(args, 2), I(args, 3)); }

// ---- Effects ----

FN(F_EffectCreateBelow) {
  // The leading flag picks the layer, false here and true in the above form. The script arguments
  // follow: kind, x, y, an integer, and the colour as a 64-bit integer.
  EffectCreate(false, I(args, 0), R(args, 1), R(args, 2), I(args, 3), C(args, 4));
}
FN(F_EffectCreateAbove) {
  EffectCreate(true, I(args, 0), R(args, 1), R(args, 2), I(args, 3), C(args, 4));
}
// Takes no arguments and passes straight to EffectClear.
FN(F_EffectClear) { EffectClear(); }

// The five functions every kind of element has, under its name.
template <int (*Create)(int), void (*Destroy)(int, int), void (*DestroyAll)(int),
          bool (*Exists)(int, int), void (*Clear)(int, int)>
void RegisterElement(const std::string& kind) {
  // Names are built by joining strings, so the kind "emitter" yields part_emitter_create,
  // part_emitter_destroy, part_emitter_destroy_all, part_emitter_exists and part_emitter_clear.
  RegisterFunction("part_" + kind + "_create", &F_ElementCreate<Create>, 1);
  // Destroy and clear share the F_ElementAct body and differ only in the function bound to them.
  RegisterFunction("part_" + kind + "_destroy", &F_ElementAct<Destroy>, 2);
  RegisterFunction("part_" + kind + "_destroy_all", &F_ElementAll<DestroyAll>, 1);
  RegisterFunction("part_" + kind + "_exists", &F_ElementExists<Exists>, 2);
  RegisterFunction("part_" + kind + "_clear", &F_ElementAct<Clear>, 2);
}

}  // namespace

// Each count given here must match the highest argument index its handler reads plus one, because
// the handlers index args without checking its length.
void RegisterParticleFunctions() {
  RegisterFunction("part_type_create", &F_TypeCreate, 0);
  RegisterFunction("part_type_destroy", &F_TypeDestroy, 1);
  RegisterFunction("part_type_exists", &F_TypeExists, 1);
  RegisterFunction("part_type_clear", &F_TypeClear, 1);
  RegisterFunction("part_type_shape", &F_TypeShape, 2);
  RegisterFunction("part_type_sprite", &F_TypeSprite, 5);
  RegisterFunction("part_type_size", &F_TypeSize, 5);
  RegisterFunction("part_type_scale", &F_TypeScale, 3);
  RegisterFunction("part_type_life", &F_TypeLife, 3);
  RegisterFunction("part_type_step", &F_TypeStep, 3);
  RegisterFunction("part_type_death", &F_TypeDeath, 3);
  RegisterFunction("part_type_speed", &F_TypeSpeed, 5);
  RegisterFunction("part_type_direction", &F_TypeDirection, 5);
  RegisterFunction("part_type_orientation", &F_TypeOrientation, 6);
  RegisterFunction("part_type_gravity", &F_TypeGravity, 3);
  RegisterFunction("part_type_color_mix", &F_TypeColorMix, 3);
  RegisterFunction("part_type_color_rgb", &F_TypeColorRgb, 7);
  RegisterFunction("part_type_color_hsv", &F_TypeColorHsv, 7);
  RegisterFunction("part_type_color1", &F_TypeColor1, 2);
  RegisterFunction("part_type_color2", &F_TypeColor2, 3);
  RegisterFunction("part_type_color3", &F_TypeColor3, 4);
  // part_type_color is a second name for the three-colour handler and takes the same four
  // arguments. part_type_alpha below does the same for alpha3.
  RegisterFunction("part_type_color", &F_TypeColor3, 4);
  RegisterFunction("part_type_alpha1", &F_TypeAlpha1, 2);
  RegisterFunction("part_type_alpha2", &F_TypeAlpha2, 3);
  RegisterFunction("part_type_alpha3", &F_TypeAlpha3, 4);
  RegisterFunction("part_type_alpha", &F_TypeAlpha3, 4);
  RegisterFunction("part_type_blend", &F_TypeBlend, 2);

  RegisterFunction("part_system_create", &F_SystemCreate, 0);
  RegisterFunction("part_system_destroy", &F_SystemDestroy, 1);
  RegisterFunction("part_system_exists", &F_SystemExists, 1);
  RegisterFunction("part_system_clear", &F_SystemClear, 1);
  RegisterFunction("part_system_draw_order", &F_SystemDrawOrder, 2);
  RegisterFunction("part_system_depth", &F_SystemDepth, 2);
  RegisterFunction("part_system_position", &F_SystemPosition, 3);
  RegisterFunction("part_system_automatic_update", &F_SystemAutomaticUpdate, 2);
  RegisterFunction("part_system_automatic_draw", &F_SystemAutomaticDraw, 2);
  RegisterFunction("part_system_update", &F_SystemUpdate, 1);
  RegisterFunction("part_system_drawit", &F_SystemDrawit, 1);

  RegisterFunction("part_particles_create", &F_ParticlesCreate, 5);
  RegisterFunction("part_particles_create_color", &F_ParticlesCreateColor, 6);
  RegisterFunction("part_particles_clear", &F_ParticlesClear, 1);
  RegisterFunction("part_particles_count", &F_ParticlesCount, 1);

  // The five template arguments are positional: create, destroy, destroy_all, exists, clear.
  // Destroy and Clear have the same signature, so swapping them would still compile and bind the
  // wrong script names.
  RegisterElement<PartEmitterCreate, PartEmitterDestroy, PartEmitterDestroyAll, PartEmitterExists,
                  PartEmitterClear>("emitter");
  RegisterFunction("part_emitter_region", &F_EmitterRegion, 8);
  RegisterFunction("part_emitter_burst", &F_EmitterBurst, 4);
  RegisterFunction("part_emitter_stream", &F_EmitterStream, 4);

  RegisterElement<PartAttractorCreate, PartAttractorDestroy, PartAttractorDestroyAll,
                  PartAttractorExists, PartAttractorClear>("attractor");
  RegisterFunction("part_attractor_position", &F_AttractorPosition, 4);
  RegisterFunction("part_attractor_force", &F_AttractorForce, 6);

  RegisterElement<PartDestroyerCreate, PartDestroyerDestroy, PartDestroyerDestroyAll,
                  PartDestroyerExists, PartDestroyerClear>("destroyer");
  RegisterFunction("part_destroyer_region", &F_DestroyerRegion, 7);

  RegisterElement<PartDeflectorCreate, PartDeflectorDestroy, PartDeflectorDestroyAll,
                  PartDeflectorExists, PartDeflectorClear>("deflector");
  RegisterFunction("part_deflector_region", &F_DeflectorRegion, 6);
  RegisterFunction("part_deflector_kind", &F_DeflectorKind, 3);
  RegisterFunction("part_deflector_friction", &F_DeflectorFriction, 3);

  RegisterElement<PartChangerCreate, PartChangerDestroy, PartChangerDestroyAll, PartChangerExists,
                  PartChangerClear>("changer");
  RegisterFunction("part_changer_region", &F_ChangerRegion, 7);
  RegisterFunction("part_changer_kind", &F_ChangerKind, 3);
  RegisterFunction("part_changer_types", &F_ChangerTypes, 4);

  RegisterFunction("effect_create_below", &F_EffectCreateBelow, 5);
  RegisterFunction("effect_create_above", &F_EffectCreateAbove, 5);
  RegisterFunction("effect_clear", &F_EffectClear, 0);
}
