// The generator's binding templates name the Rust binding version; we never write bindings, but it must be set.
fn main() {
    println!("cargo:rustc-env=RUST_BINDING_VERSION=0.20.7");
}
