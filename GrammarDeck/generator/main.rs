// Runs the generator on one grammar directory (holding grammar.js) at a fixed language ABI.
#![allow(dead_code)]

// The generator's sources are linked in beside this file by ./generate.
mod generate;

use std::path::PathBuf;

const ABI_VERSION: usize = 13;

fn main() {
    let args: Vec<String> = std::env::args().collect();
    if args.len() != 2 {
        eprintln!("usage: {} <grammar directory>", args[0]);
        std::process::exit(2);
    }
    let directory = PathBuf::from(&args[1]);
    if let Err(error) = generate::generate_parser_in_directory(&directory, None, ABI_VERSION, false, None) {
        eprintln!("{}: {:#}", directory.display(), error);
        std::process::exit(1);
    }
}
